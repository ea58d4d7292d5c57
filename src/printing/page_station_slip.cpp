// The kitchen station slip of the slip form (PrintKPort) and the choice of its item slips.
#include "printing/page_station_slip.h"

#include "core/logs.h"
#include "core/server_state.h"
#include "db/connection.h"
#include "db/numbering.h"
#include "db/parameters.h"
#include "db/quoting.h"
#include "printing/page_printers.h"
#include "printing/page_ticket_common.h"
#include "printing/print_routes.h"
#include "printing/print_settings.h"
#include "core/numeric_text.h"
#include "printing/print_values.h"
#include "printing/raw_text.h"
#include "printing/ticket_numbers.h"

namespace tcpsrv {

using page::num;

namespace {

const QString kProc = QStringLiteral("PrintKPort");
const QString kRed = QStringLiteral("8 cpi (RED)");
const QString kBlack = QStringLiteral("8 cpi");
const QString kArial = QStringLiteral("Arial");
const QString kTenSpaces = QStringLiteral("          \r\n");

void statusAndLog(const QString& text) {
    serverState().setStatusMsg(text);
    WriteLog(text);
}

bool isTakeAwayOrder(const OrderHeaderRow& header, const QString& orderPID) {
    static const QStringList prefixes = {QStringLiteral("外賣"), QStringLiteral("外帶"), QStringLiteral("外送"),
                                         QStringLiteral("(外")};
    return header.AreaNo >= 90 || prefixes.contains(orderPID.left(2));
}

// The item query of the station, summed per item ("Y"), in menu order ("S"), or per
// summed item with user and batch ("ITEM"). With `wholeRows` the menu-order query reads
// every column of the rows.
QString menuOrderItemsSql(const KPortCall& call, const QString& mode, bool wholeRows = false) {
    const bool item = mode == QLatin1String("ITEM");
    const bool summed = mode != QLatin1String("S");
    const QString keys = item ? QStringLiteral("i.StoreID, i.OrderUserID, i.OrderTime , i.TypeNO, mi.ItemNo, i.ItemName , i.ItemType , i.Price , "
                                               "i.PriceCap, i.ServType, i.RefKPType , i.Remark")
                              : QStringLiteral("i.StoreID, i.TypeNO, mi.ItemNo, i.ItemName , i.ItemType , i.Price , i.PriceCap, "
                                               "i.ServType, i.RefKPType , i.Remark");
    QString sql = wholeRows ? QStringLiteral("Select i.* ")
                  : item ? QStringLiteral("Select i.StoreID, i.OrderUserID, i.OrderTime ,i.TypeNo, mi.ItemNo, i.ItemName , i.ItemType ,  i.Price , "
                                        "i.PriceCap, i.ServType, i.RefKPType , i.Remark , Sum(Qty) as Qty , sum(Amt) as Amt ")
                       : QStringLiteral("Select i.StoreID, i.TypeNo, mi.ItemNo, i.ItemName , i.ItemType ,  i.Price , i.PriceCap, "
                                        "i.ServType, i.RefKPType , i.Remark , ") +
                             (summed ? QStringLiteral("Sum(Qty) as Qty , sum(Amt) as Amt ") : QStringLiteral("Qty , Amt "));
    sql += QStringLiteral(" From ORDERI i Left Join MenuItem mi ") +
           QStringLiteral("   On i.TypeNo = mi.TypeNo and i.Itemname = mi.ItemName ") +
           QStringLiteral(" WHERE i.OrderPID = ") + QuotStr(call.orderPID) + QStringLiteral("   AND i.OPDate Is Null") +
           QStringLiteral("   AND i.OrderTime = ") + QuotStr(call.orderTime) + QStringLiteral("   AND i.KPort = ") +
           QuotStr(call.kport) + QStringLiteral("   AND Left(i.ItemName, 1) <> '^' ");
    if (summed)
        sql += QStringLiteral(" Group by ") + keys;
    sql += QStringLiteral(" Order By ") + keys;
    return sql;
}

QString batchItemsSql(const KPortCall& call) {
    return QStringLiteral(" SELECT * From ORDERI WHERE OrderPID = ") + QuotStr(call.orderPID) +
           QStringLiteral("   AND OPDate Is Null   AND OrderTime = ") + QuotStr(call.orderTime) +
           QStringLiteral("   AND KPort = ") + QuotStr(call.kport) +
           QStringLiteral("   AND Left(ItemName, 1) <> '^'    ORDER BY ListNO");
}

class StationCall {
public:
    StationCall(PrintContext& ctx, const SlipFormSettings& s, const KPortCall& call, bool bellDone)
        : run_{ctx, s, call.printer, {}, {}, {}, bellDone, {}}, s_(s), call_(call) {}

    bool build(std::vector<PageDocument>* documents, qint64* slipNo);

private:
    void readOrderValues();
    void numberSeries();
    void stationSlip();
    void stationRow(PageDocument& doc, const std::vector<OrderItemRow>& rows, size_t& i, const QString& rowFormat);
    void itemSlips();
    QString itemNumber(const OrderItemRow& row, bool longMode, bool* isNew);
    void markItem(const OrderItemRow& row, const QString& sno);
    void markSummedItem(const OrderItemRow& row, const QString& sno);
    void execute(const QString& sql);

    SlipRun run_;
    const SlipFormSettings& s_;
    KPortCall call_;
    OrderHeaderRow header_;
    std::vector<OrderItemRow> items_;      // the batch's rows of the station
    std::vector<OrderItemRow> slipRows_;   // the rows the station slip printed
    QString title_;
    qint64 slipNo_ = 0;
    bool takeAway_ = false;
    bool stationPrinted_ = false;
    int itemCount_ = 0;
};

bool StationCall::build(std::vector<PageDocument>* documents, qint64* slipNo) {
    Failure failure;
    if (!readOrderHeader(run_.ctx.db,
                         QStringLiteral(" SELECT * From ORDERH Where OPDate Is Null   AND OrderPID = ") + QuotStr(call_.orderPID),
                         &header_, &failure)) {
        if (failure.isSet())
            ErrLog(kProc, failure);
        statusAndLog(QStringLiteral("無法讀取點單主檔:") + call_.orderPID);
        return false;
    }
    readOrderValues();
    if (!readOrderItems(run_.ctx.db, batchItemsSql(call_), &items_, &failure))
        ErrLog(kProc, failure);
    if (items_.empty())
        return true;
    numberSeries();
    *slipNo = slipNo_;
    if (call_.printList == QLatin1String("Y"))
        stationSlip();
    if (call_.printItem == QLatin1String("Y")) {
        if (call_.printer == QLatin1String("CPrinter"))
            run_.bellDone = true;
        if (!(s_.TakeOutNoSlip == QLatin1String("Y") && takeAway_))
            itemSlips();
    }
    *documents = std::move(run_.documents);
    return true;
}

void StationCall::readOrderValues() {
    Failure failure;
    run_.orderRemark = header_.Remark;
    if (run_.orderRemark.startsWith(QStringLiteral("桌數:"))) {
        auto merged = run_.ctx.db.query(
            QStringLiteral("SELECT TblName, OrderPID, OrderAmt , 'V'  From OrderH  WHERE OPDate is NULL ") +
                QStringLiteral("   AND len(CheckNo) <= 6    AND Remark = ") +
                QuotStr(QStringLiteral("主:") + header_.TblName) + QStringLiteral(" order by areano , tblno "),
            &failure);
        if (!merged)
            ErrLog(kProc, failure);
        while (merged && merged->next())
            run_.orderRemark += u'/' + merged->text(0);
    }
    auto area = run_.ctx.db.query(QStringLiteral("Select * From TBLAREA WHERE AreaNo = ") + num(header_.AreaNo), &failure);
    if (!area)
        ErrLog(kProc, failure);
    else if (area->next())
        run_.areaRemark = area->text(QStringLiteral("Remark"));
}

void StationCall::numberSeries() {
    const OrderItemRow& first = items_.front();
    QString dscp;
    run_.department = getCodeDscp(run_.ctx.db, QStringLiteral("KPTYPE"), first.RefKPType, &dscp) ? dscp : first.RefKPType;
    if (first.KPMark.isEmpty()) {
        if (!drawStationSlipNo(run_.ctx, call_.kport, &slipNo_)) {
            statusAndLog(QStringLiteral("編號程序錯誤-KPort:") + call_.kport + QStringLiteral("/NoBy:") + run_.ctx.orderNoBy);
            slipNo_ = 0;
        }
        title_ = run_.department + QStringLiteral("出菜單-") + format0000(slipNo_);
    } else {
        slipNo_ = qint64(Val(first.KPMark));
        const bool addOnKitchen = first.RefKPType == QLatin1String("AK") || first.RefKPType == QLatin1String("KA");
        title_ = run_.department + (addOnKitchen ? QStringLiteral("出菜單-") : QStringLiteral("補印單-")) + first.KPMark;
    }
}

void StationCall::stationSlip() {
    PageDocument doc;
    doc.docName(QStringLiteral("[出單機_") + call_.printer + QStringLiteral("][部門_") + run_.department +
                QStringLiteral("][桌次_") + header_.OrderPID + QStringLiteral("] 總單號:") + format0000(slipNo_));
    doc.startDoc();
    const bool headingRed = page::kpFlag(QStringLiteral("chkPrintKPortRED"));
    const QString seats = s_.chkPrintKPortCust == QLatin1String("Y") ? num(header_.CustTotal) + QStringLiteral("位") : QString();
    takeAway_ = isTakeAwayOrder(header_, call_.orderPID);
    doc.lineSpacing(110);
    doc.align(PageDocument::kAlignCenter);
    const QString heading = call_.printer + QStringLiteral("     ") + title_ + QStringLiteral("\r\n");
    if (headingRed) {
        doc.fontName(kRed);
        doc.fontSize(8);
        doc.text(QStringLiteral(" \r\n"));
        doc.moveY(-250);
        doc.fontName(kArial);
        doc.fontSize(13);
        doc.text(heading);
        doc.fontName(kBlack);
        doc.fontSize(8);
        doc.text(QStringLiteral(" \r\n"));
        doc.moveY(-300);
    } else {
        if (run_.areaRemark == QLatin1String("RED") || (takeAway_ && s_.KPTakeOutRED == QLatin1String("Y"))) {
            doc.bold(false);
            doc.fontName(kRed);
            doc.fontSize(8);
            doc.paragraph(QStringLiteral("<RED>"));
        }
        doc.fontName(kArial);
        doc.fontSize(13);
        doc.bold(false);
        doc.text(heading);
        doc.rule(0, 2800);
        doc.moveY(90);
    }
    doc.fontName(QStringLiteral("新細明體"));
    doc.fontSize(20);
    doc.bold(true);
    if (s_.chkNoSeqNo == QLatin1String("Y"))
        doc.text(QStringLiteral(" 桌: ") + header_.TblName +
                 (header_.CustTotal > 0 ? QStringLiteral("  ") + seats : QString()) + QStringLiteral("\r\n"));
    else if (header_.CustTotal > 0)
        doc.text(u' ' + header_.OrderPID + QStringLiteral("  ") + seats + QStringLiteral("\r\n"));
    else
        doc.text(QStringLiteral("    ") + header_.OrderPID + QStringLiteral("\r\n"));
    doc.lineSpacing(s_.KPortLP);
    if (s_.chkPrintKPremark == QLatin1String("Y") && !run_.orderRemark.isEmpty()) {
        doc.fontSize(13);
        doc.moveY(30);
        doc.paragraph(QStringLiteral("   [") + run_.orderRemark + u']');
    }
    doc.fontSize(10);
    doc.bold(false);
    doc.moveY(30);
    doc.paragraph(PadToBytes(QStringLiteral("點單: ") + items_.front().OrderUserID, 16) + QStringLiteral("時間: ") +
                  run_.ctx.curOpDate.right(5) + QStringLiteral("  ") + call_.orderTime.left(5));
    doc.rule(0, page::kRuleWidth);
    doc.fontName(kArial);
    doc.tableBorder(0);
    QString rowFormat;
    double rowSize = page::kKitchenFontSize;
    if (s_.KPortFORM == QLatin1String("ORDER")) {
        doc.fontSize(11);
        doc.table(QStringLiteral("<2150|^650|>850"), QStringLiteral("      品名|數量|金額;"));
        rowFormat = QStringLiteral("2170|^570|^910");
        rowSize = 13;
    } else if (s_.KPortFORM == QLatin1String("KPAlertQty")) {
        doc.fontSize(8);
        doc.table(QStringLiteral("<650|<3000"), QStringLiteral("數量|        品名;"));
        rowFormat = QStringLiteral("<650|<3000");
    } else {
        doc.fontSize(8);
        doc.table(QStringLiteral("<3000|<650"), QStringLiteral("        品名|數量;"));
        rowFormat = QStringLiteral("<3000|<650");
    }
    doc.rule(0, page::kRuleWidth);
    doc.moveY(50);
    doc.fontSize(rowSize);
    doc.tableBorder(0);
    doc.align(PageDocument::kAlignCenter);
    doc.bold(false);

    slipRows_ = items_;
    if (s_.KPSortByType == QLatin1String("Y") || s_.KPSortByType == QLatin1String("S")) {
        Failure failure;
        if (!readOrderItems(run_.ctx.db, menuOrderItemsSql(call_, s_.KPSortByType), &slipRows_, &failure))
            ErrLog(kProc, failure);
    }
    itemCount_ = 0;
    for (size_t i = 0; i < slipRows_.size(); ++i)
        stationRow(doc, slipRows_, i, rowFormat);

    doc.rule(0, page::kRuleWidth);
    doc.moveY(100);
    doc.lineSpacing(120);
    doc.fontName(QStringLiteral("細明體"));
    doc.fontSize(12);
    doc.align(PageDocument::kAlignCenter);
    doc.paragraph(PadToBytes(QStringLiteral("[共") + QString::number(itemCount_) + QStringLiteral("項]"), 12) +
                  PadLeftToBytes(header_.CustTotal > 0 ? QStringLiteral("人數: ") + num(header_.CustTotal) : QString(), 12));
    run_.buzzer(doc);
    doc.endDoc();
    doc.docName(page::executableName());
    run_.documents.push_back(std::move(doc));
    stationPrinted_ = true;
}

void StationCall::stationRow(PageDocument& doc, const std::vector<OrderItemRow>& rows, size_t& i,
                             const QString& rowFormat) {
    const OrderItemRow& row = rows[i];
    // After a red mark line the rows return to the kitchen font size, in every layout.
    const auto backToRowFont = [&] {
        doc.fontName(kArial);
        doc.fontSize(page::kKitchenFontSize);
    };
    if (row.ItemName == QLatin1String("---")) {
        doc.rule(0, page::kRuleWidth);
        doc.paragraph(QStringLiteral("      (續次頁)"));
        doc.newPage();
        doc.paragraph(title_ + QStringLiteral("  ") + call_.orderPID + QStringLiteral(" (續)"));
        doc.rule(0, page::kRuleWidth);
        doc.moveY(50);
        return;
    }
    if (row.Remark.startsWith(u'^') && !s_.KPFire.isEmpty())
        return;
    if (row.ItemName == QLatin1String("------")) {
        doc.moveY(100);
        doc.rule(0, page::kRuleWidth);
        doc.moveY(200);
        return;
    }
    const QString cap = page::shownPriceCap(row);
    const QString& type = row.ItemType;
    QString name = row.ItemName;
    if (type == QLatin1String("S2") || type == QLatin1String("S3") || type == QLatin1String("SX"))
        name = QStringLiteral(" -") + row.ItemName;
    else if (page::isAddOnType(type))
        name = QStringLiteral(" -(") + row.ItemName + u')';
    if (!page::isAddOnType(type))
        ++itemCount_;
    const bool alertForm = s_.KPortFORM == QLatin1String("KPAlertQty");
    bool red = false;
    if (!cap.isEmpty()) {
        name = alertForm ? cap + u'*' + name : name + u'-' + cap;
        if (cap == QStringLiteral("時價")) {
            name += u'(' + num(row.Price) + u')';
        } else if (cap == QStringLiteral("[換]") && s_.KPChangeItemRed == QLatin1String("Y")) {
            doc.fontName(kRed);
            doc.fontSize(12);
            doc.text(QStringLiteral("  ..<<換菜>>.. \r\n"));
            backToRowFont();
            red = true;
        }
    }
    if (row.Amt == 0 && row.Price != 0)
        name += QStringLiteral("[招]");
    QString body;
    if (row.Qty > 0) {
        if (row.ItemName.endsWith(QStringLiteral("!R"))) {
            doc.fontName(kRed);
            doc.fontSize(12);
            doc.text(kTenSpaces);
            doc.moveY(-250);
            backToRowFont();
            red = true;
        }
        body = (row.Remark.isEmpty() ? name : name + QStringLiteral(" -[") + row.Remark + u']') + u'|' + num(row.Qty);
    } else {
        --itemCount_;
        doc.fontName(kRed);
        doc.fontSize(12);
        doc.text(QStringLiteral("  ..<<通知>>.. \r\n"));
        red = true;
        body = name + (row.Remark.isEmpty() ? QString() : u'<' + row.Remark + u'>') + QStringLiteral(" 退") +
               num(-row.Qty) + QStringLiteral("份|退");
        backToRowFont();
    }
    const bool rush = row.Qty == 0 && row.Amt == 0;
    if (rush)
        body = name + u' ' + num(row.Qty) + QStringLiteral("份|快");
    if (s_.KPortFORM == QLatin1String("ORDER")) {
        body += u'|' + num(row.Amt) + u';';
    } else if (alertForm) {
        const QString remark = row.Remark.isEmpty() ? QString() : u'<' + row.Remark + u'>';
        if (rush)
            body = QStringLiteral("快!|") + row.ItemName + u' ' + num(row.Qty) + QStringLiteral("份;");
        else if (row.Qty > 0)
            body = num(row.Qty) + (cap == QLatin1String("SET") ? QStringLiteral(" *") : QString()) + u'|' + name +
                   (row.Remark.isEmpty() ? QString() : u' ' + remark) + u';';
        else
            body = QStringLiteral("退!|") + name + remark + QStringLiteral(" 退") + num(-row.Qty) + QStringLiteral("份;");
    } else {
        body += u';';
    }
    doc.table(rowFormat, body);
    if (red) {
        doc.fontName(kBlack);
        doc.fontSize(12);
        doc.text(kTenSpaces);
        doc.moveY(-250);
        backToRowFont();
    }
    QString folded;
    while (i + 1 < rows.size() && page::isAddOnType(rows[i + 1].ItemType)) {
        const OrderItemRow& addOn = rows[++i];
        folded += addOn.ItemName;
        if (addOn.Qty > 1)
            folded += u'*' + num(addOn.Qty);
        if (!addOn.Remark.isEmpty())
            folded += u'-' + addOn.Remark;
        folded += u' ';
    }
    if (!folded.isEmpty())
        doc.table(QStringLiteral("<200|<3100|350"), QStringLiteral("|-") + folded + QStringLiteral("|;"));
}

QString StationCall::itemNumber(const OrderItemRow& row, bool longMode, bool* isNew) {
    *isNew = row.KSMark.isEmpty();
    if (!*isNew) {
        if (!longMode)
            WriteAPLog(run_.ctx.db, QStringLiteral("ZOZAdivUri"), QStringLiteral("補印菜條"),
                       row.OrderPID + u':' + row.ItemName + u'(' + QString::number(row.RNo) + u')');
        return QStringLiteral("補") + row.KSMark;
    }
    QString noCode = QStringLiteral("S") + call_.kport.mid(1);
    QString noBy = run_.ctx.orderNoBy;
    if (call_.kport.size() > 4) {
        noCode = call_.kport.right(4);
        noBy = run_.ctx.orderNoBy.right(6) + QStringLiteral("KS");
    }
    qint64 number = 0;
    QString noStr;
    if (!getXXNo(run_.ctx.db, noCode, noBy, &number, &noStr))
        number = 0;
    return format0000(number);
}

void StationCall::execute(const QString& sql) {
    Failure failure;
    if (!run_.ctx.db.execute(sql, nullptr, &failure))
        ErrLog(kProc, failure);
}

void StationCall::markItem(const OrderItemRow& row, const QString& sno) {
    execute(QStringLiteral("UPDATE ORDERI SET KSMark = ") + QuotStr(sno) + QStringLiteral(" WHERE RNo = ") +
            QString::number(row.RNo));
}

// A summed row stands for every open row of the batch with the same values.
void StationCall::markSummedItem(const OrderItemRow& row, const QString& sno) {
    execute(QStringLiteral("UPDATE ORDERI SET KSMark = ") + QuotStr(sno) + QStringLiteral(" WHERE OrderPID = ") +
            QuotStr(call_.orderPID) + QStringLiteral("   AND OPDate Is Null   AND OrderTime = ") + QuotStr(call_.orderTime) +
            QStringLiteral("   AND KPort = ") + QuotStr(call_.kport) + QStringLiteral("   AND ItemName = ") +
            QuotStr(row.ItemName) + QStringLiteral("   AND KSMark = ") + QuotStr(row.KSMark) +
            QStringLiteral("   AND ItemType = ") + QuotStr(row.ItemType) + QStringLiteral("   AND ServType = ") +
            QuotStr(row.ServType) + QStringLiteral("   AND Price = ") + num(row.Price) +
            QStringLiteral("   AND RefKPType = ") + QuotStr(row.RefKPType) + QStringLiteral("   AND Remark = ") +
            QuotStr(row.Remark));
}

void StationCall::itemSlips() {
    const QString& mode = s_.KPSortByType;
    const bool itemMode = mode == QLatin1String("ITEM");
    const bool longMode = !itemMode && s_.KPLongSize == QLatin1String("Y");
    std::vector<OrderItemRow> rows;
    Failure failure;
    if (itemMode) {
        if (!readOrderItems(run_.ctx.db, menuOrderItemsSql(call_, mode), &rows, &failure))
            ErrLog(kProc, failure);
        // A summed row stands for rows of this order: its slip shows the order and table.
        for (OrderItemRow& row : rows) {
            row.OrderPID = header_.OrderPID;
            row.TblName = header_.TblName;
        }
    } else if (mode == QLatin1String("S") && stationPrinted_) {
        // The station slip's menu-order rows hold only the columns it prints; the item slips
        // read the same rows whole (order, user, the row that receives the item number).
        if (!readOrderItems(run_.ctx.db, menuOrderItemsSql(call_, mode, true), &rows, &failure))
            ErrLog(kProc, failure);
    } else if (mode == QLatin1String("Y") && stationPrinted_) {
        if (!readOrderItems(run_.ctx.db, batchItemsSql(call_), &rows, &failure))
            ErrLog(kProc, failure);
    } else {
        rows = stationPrinted_ ? slipRows_ : items_;
    }
    const int total = stationPrinted_ ? itemCount_ : int(rows.size());
    int ordinal = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const OrderItemRow& row = rows[i];
        if (longMode) {
            bool isNew = false;
            const QString sno = itemNumber(row, true, &isNew);
            if (isNew)
                markItem(row, sno);
            PrintKPortItem(run_, rows, i, sno, ++ordinal, total, header_.ServID);
            continue;
        }
        if (row.ItemName == QLatin1String("------") || row.ItemName == QLatin1String("---") ||
            (row.Remark.startsWith(u'^') && !s_.KPFire.isEmpty()))
            continue;
        const bool redByRemark = row.Remark.startsWith(u'!') || row.ItemName.endsWith(QStringLiteral("!R"));
        const bool takeOutItem = row.ServType == QStringLiteral("外帶");
        const bool red = run_.areaRemark == QLatin1String("RED") || redByRemark ||
                         (s_.KPTakeOutRED == QLatin1String("Y") && (takeAway_ || takeOutItem));
        bool isNew = false;
        const QString sno = itemNumber(row, false, &isNew);
        const OrderItemRow item = row;  // the layouts may move `i` past the add-ons
        int portions = 0;
        if (!itemMode && item.ItemType == QLatin1String("PS") && item.Qty > 1 &&
            (!(takeAway_ || takeOutItem) || s_.KPTakeOutSplit == QLatin1String("Y")))
            portions = int(item.Qty);
        for (int split = portions > 0 ? 1 : 0; split <= portions; ++split) {
            if (red)
                PrintKPortRed(run_, rows, i, sno, split, header_.CustTotal, run_.department);
            else
                PrintKPortShortSize(run_, rows, i, sno, split, header_.CustTotal, run_.department);
        }
        if (isNew)
            itemMode ? markSummedItem(item, sno) : markItem(item, sno);
    }
}

}  // namespace

bool buildKPortSlips(PrintContext& ctx, const SlipFormSettings& settings, const KPortCall& call, bool bellDone,
                     std::vector<PageDocument>* documents, qint64* slipNo) {
    documents->clear();
    StationCall station(ctx, settings, call, bellDone);
    return station.build(documents, slipNo);
}

bool PrintKPort(PrintContext& ctx, const QString& pvOrderPID, const QString& pvOrderTime, const QString& pvKPort,
                const QString& pvPrinter, const QString& pvPrintList, const QString& pvPrintItem, qint64* kPortSlipNo) {
    if (pvPrinter.isEmpty()) {
        statusAndLog(QStringLiteral("廚房印表機設定錯誤(pvPrinter), 無法列印:") + pvPrinter);
        return false;
    }
    if (!IsPrinterInstalled(pvPrinter)) {
        statusAndLog(QStringLiteral("廚房印表機尚未安裝(pvPrinter), 無法列印:") + pvPrinter);
        return false;
    }
    const bool bellDone = page::kpFlag(QStringLiteral("chkNoBell")) || pvPrinter == QLatin1String("CPrinter");
    std::vector<PageDocument> documents;
    qint64 slipNo = 0;
    const KPortCall call{pvOrderPID, pvOrderTime, pvKPort, pvPrinter, pvPrintList, pvPrintItem};
    if (!buildKPortSlips(ctx, slipFormSettings(ctx.db), call, bellDone, &documents, &slipNo))
        return false;
    if (kPortSlipNo)
        *kPortSlipNo = slipNo;
    page::enqueueDocuments(pvPrinter, page::kSlipFont, std::move(documents));
    return true;
}

}  // namespace tcpsrv
