// What a kitchen station call of the slip form reads: the order, its remarks and the rows.
#include "printing/station_slip_rows.h"

#include "core/logs.h"
#include "db/connection.h"
#include "db/parameters.h"
#include "db/quoting.h"
#include "printing/dish_groups.h"
#include "printing/print_notice.h"
#include "printing/print_settings.h"
#include "printing/print_values.h"

namespace tcpsrv {

namespace {

const QString kProc = QStringLiteral("PrintKPort");

// The item query of the station, summed per item ("Y"), in menu order ("S"), or per
// summed item with user and batch ("ITEM").
QString menuOrderItemsSql(const StationCall& call, const QString& mode) {
    // ITEM also groups by user and batch time, so each summed row keeps OrderUserID and OrderTime
    // for its slip.
    const bool item = mode == QLatin1String("ITEM");
    // "Y" and "ITEM" group by the keys and sum Qty and Amt, while "S" returns each row with its
    // own Qty and Amt.
    const bool summed = mode != QLatin1String("S");
    const QString keys = item ? QStringLiteral("i.StoreID, i.OrderUserID, i.OrderTime , i.TypeNO, mi.ItemNo, i.ItemName , i.ItemType , i.Price , "
                                               "i.PriceCap, i.ServType, i.RefKPType , i.Remark")
                              : QStringLiteral("i.StoreID, i.TypeNO, mi.ItemNo, i.ItemName , i.ItemType , i.Price , i.PriceCap, "
                                               "i.ServType, i.RefKPType , i.Remark");
    QString sql = item ? QStringLiteral("Select i.StoreID, i.OrderUserID, i.OrderTime ,i.TypeNo, mi.ItemNo, i.ItemName , i.ItemType ,  i.Price , "
                                        "i.PriceCap, i.ServType, i.RefKPType , i.Remark , Sum(Qty) as Qty , sum(Amt) as Amt ")
                       : QStringLiteral("Select i.StoreID, i.TypeNo, mi.ItemNo, i.ItemName , i.ItemType ,  i.Price , i.PriceCap, "
                                        "i.ServType, i.RefKPType , i.Remark , ") +
                             (summed ? QStringLiteral("Sum(Qty) as Qty , sum(Amt) as Amt ") : QStringLiteral("Qty , Amt "));
    // The left join keeps items that have no MenuItem row; their ItemNo comes back null. Names
    // starting with '^' are left out, as in batchItemsSql.
    sql += QStringLiteral(" From ORDERI i Left Join MenuItem mi ") +
           QStringLiteral("   On i.TypeNo = mi.TypeNo and i.Itemname = mi.ItemName ") +
           QStringLiteral(" WHERE i.OrderPID = ") + QuotStr(call.orderPID) + QStringLiteral("   AND i.OPDate Is Null") +
           QStringLiteral("   AND i.OrderTime = ") + QuotStr(call.orderTime) + QStringLiteral("   AND i.KPort = ") +
           QuotStr(call.kport) + QStringLiteral("   AND Left(i.ItemName, 1) <> '^' ");
    if (summed)
        sql += QStringLiteral(" Group by ") + keys;
    // Ordering by the same keys puts the dishes in menu order: store, type, menu item number, then
    // name and the rest.
    sql += QStringLiteral(" Order By ") + keys;
    return sql;
}

QString batchItemsSql(const StationCall& call) {
    // ListNO order is the batch's own order, which readStationSlipRows regroups and the item slips
    // walk.
    return QStringLiteral(" SELECT * From ORDERI WHERE OrderPID = ") + QuotStr(call.orderPID) +
           QStringLiteral("   AND OPDate Is Null   AND OrderTime = ") + QuotStr(call.orderTime) +
           QStringLiteral("   AND KPort = ") + QuotStr(call.kport) +
           QStringLiteral("   AND Left(ItemName, 1) <> '^'    ORDER BY ListNO");
}

std::vector<OrderItemRow> readRows(PrintContext& ctx, const QString& sql) {
    std::vector<OrderItemRow> rows;
    Failure failure;
    // A failed query is logged and yields the rows read before the failure, possibly none, so
    // callers see it as a short or empty batch.
    if (!readOrderItems(ctx.db, sql, &rows, &failure))
        ErrLog(kProc, failure);
    return rows;
}

void readOrderRemarks(PrintContext& ctx, StationBatch* batch) {
    Failure failure;
    // A remark starting with "桌數:" marks a main table; each of its merged tables carries "主:" &
    // the main TblName as its own remark.
    batch->orderRemark = batch->header.Remark;
    if (batch->orderRemark.startsWith(QStringLiteral("桌數:"))) {
        auto merged = ctx.db.query(
            QStringLiteral("SELECT TblName, OrderPID, OrderAmt , 'V'  From OrderH  WHERE OPDate is NULL ") +
                QStringLiteral("   AND len(CheckNo) <= 6    AND Remark = ") +
                QuotStr(QStringLiteral("主:") + batch->header.TblName) + QStringLiteral(" order by areano , tblno "),
            &failure);
        if (!merged)
            ErrLog(kProc, failure);
        // Each merged open table adds "/" & its name, in area and table order. Example: "桌數:3"
        // with merged A2 and A3 gives "桌數:3/A2/A3".
        while (merged && merged->next())
            batch->orderRemark += u'/' + merged->text(0);
    }
    // A missing area row leaves areaRemark empty, so the slips are not red by area.
    auto area = ctx.db.query(QStringLiteral("Select * From TBLAREA WHERE AreaNo = ") + plainNumber(batch->header.AreaNo),
                             &failure);
    if (!area)
        ErrLog(kProc, failure);
    else if (area->next())
        batch->areaRemark = area->text(QStringLiteral("Remark"));
}

}  // namespace

bool readStationBatch(PrintContext& ctx, const StationCall& call, StationBatch* batch) {
    Failure failure;
    // Only an open order (OPDate null) is found; a closed or missing header fails the whole call.
    if (!readOrderHeader(ctx.db,
                         QStringLiteral(" SELECT * From ORDERH Where OPDate Is Null   AND OrderPID = ") + QuotStr(call.orderPID),
                         &batch->header, &failure)) {
        // An unset failure means the query ran but found no row, so only real query errors reach
        // the error log.
        if (failure.isSet())
            ErrLog(kProc, failure);
        logStatus(ctx, QStringLiteral("無法讀取點單主檔:") + call.orderPID);
        return false;
    }
    readOrderRemarks(ctx, batch);
    batch->items = readRows(ctx, batchItemsSql(call));
    // Without items there is no first row to take the department from; the caller stops on the
    // empty list.
    if (batch->items.empty())
        return true;
    const OrderItemRow& first = batch->items.front();
    QString dscp;
    // Falls back on the kitchen type code itself when KPTYPE has no description for it.
    batch->department = getCodeDscp(ctx.db, QStringLiteral("KPTYPE"), first.RefKPType, &dscp) ? dscp : first.RefKPType;
    return true;
}

std::vector<OrderItemRow> readStationSlipRows(PrintContext& ctx, const SlipFormSettings& s, const StationCall& call,
                                              const StationBatch& batch) {
    const QString& mode = s.KPSortByType;
    // Every other mode, "ITEM" included, prints the batch rows in ListNo order.
    if (mode != QLatin1String("Y") && mode != QLatin1String("S"))
        return batch.items;
    // The dishes in menu order (summed for "Y"), each still followed by its add-ons, set
    // components and separator: the batch's rows regrouped in the order the menu-order query
    // gives the dishes.
    const std::vector<OrderItemRow> menuOrder = readRows(ctx, menuOrderItemsSql(call, mode));
    // An empty or failed menu-order query gives the station slip no rows, not the batch rows
    // unsorted.
    if (menuOrder.empty())
        return menuOrder;
    return keepDishesTogether(batch.items, menuOrder, mode == QLatin1String("Y"), false);
}

std::vector<OrderItemRow> readItemSlipRows(PrintContext& ctx, const SlipFormSettings& s, const StationCall& call,
                                           const StationBatch& batch, bool stationPrinted,
                                           const std::vector<OrderItemRow>& slipRows) {
    const QString& mode = s.KPSortByType;
    if (mode == QLatin1String("ITEM")) {
        // The ITEM query selects no OrderPID or TblName, so those read back empty until filled
        // from the header.
        std::vector<OrderItemRow> rows = readRows(ctx, menuOrderItemsSql(call, mode));
        // A summed row stands for rows of this order: its slip shows the order and table.
        for (OrderItemRow& row : rows) {
            row.OrderPID = batch.header.OrderPID;
            row.TblName = batch.header.TblName;
        }
        return rows;
    }
    // The station slip's menu-order rows ("S") are the batch's whole rows, regrouped.
    if (mode == QLatin1String("Y") && stationPrinted)
        return readRows(ctx, batchItemsSql(call));
    // Without a station slip, slipRows was never read, so the batch rows serve in ListNo order.
    return stationPrinted ? slipRows : batch.items;
}

bool isTakeAwayOrder(const OrderHeaderRow& header, const QString& orderPID) {
    static const QStringList prefixes = {QStringLiteral("外賣"), QStringLiteral("外帶"), QStringLiteral("外送"),
                                         QStringLiteral("(外")};
    // Example: area 92 counts whatever the number; order "外帶001" counts by its first two
    // characters, and "(外" is also two characters, so it matches the same way.
    return header.AreaNo >= 90 || prefixes.contains(orderPID.left(2));
}

}  // namespace tcpsrv
