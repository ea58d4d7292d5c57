// The order ticket on a raw receipt printer.
#include <cmath>
#include "core/logs.h"
#include "core/text_codec.h"
#include "db/connection.h"
#include "db/quoting.h"
#include "printing/order_calcs.h"
#include "printing/print_forms.h"
#include "printing/print_values.h"
#include "printing/raw_text.h"
#include "printing/raw_ticket_frame.h"
#include "printing/raw_tickets.h"

namespace tcpsrv {

namespace {

// Used as the procedure name in every error log entry and as the source name handed to
// readTicketHeader and deliverRawTicket.
const QString kProcedure = QStringLiteral("frmTM88II_TM_LPTorder");
const QString kTakeOut = QStringLiteral("外帶");

// Add-on item types; on the ticket they are printed in parentheses, indented under the item they
// follow.
bool isAddOn(const QString& t) {
    return t == QLatin1String("A1") || t == QLatin1String("AN") || t == QLatin1String("T1") || t == QLatin1String("TN");
}

// Item types whose amounts are collected in `exempt` and taken out of the base of the service
// charge computed when every order time is listed.
bool isExemptOnTicket(const QString& t) {
    static const QStringList exempt{QStringLiteral("NS"), QStringLiteral("NI"), QStringLiteral("SN"),
                                    QStringLiteral("SX"), QStringLiteral("AN"), QStringLiteral("TN"),
                                    QStringLiteral("IA")};
    return exempt.contains(t);
}

// Builds the item query for one order. Rows already closed (OPDate set) and rows whose name ends
// in ".." are left out. Without `listAll` only the rows of `orderTime` are read. With `grouped`,
// identical rows are merged into one row with summed Qty and Amt, and A1/T1 rows are excluded so
// they do not appear twice beside the add-on summary.
BoundSql itemsSql(const QString& orderPID, const QString& orderTime, bool listAll, bool grouped) {
    BoundSql sql(grouped ? QStringLiteral("SELECT OrderUserID, OrderTime, TypeNo, ItemType, ItemName, PriceCap, ServType, "
                                          "Price, Remark, Sum(Qty) AS Qty, Sum(Amt) AS Amt")
                         : QStringLiteral("SELECT *"));
    sql.append(u" FROM ORDERI WHERE OrderPID = ")
        .bind(QuotStr(orderPID))
        .append(u"   AND OPDate Is Null   AND Right(ItemName, 2) <> '..' ");
    if (!listAll) sql.append(u"   AND OrderTime = ").bind(QuotStr(orderTime));
    if (grouped) {
        return sql.append(u"   AND ItemType <> 'A1' AND ItemType <> 'T1'"
                          u" GROUP BY OrderUserID, OrderTime, TypeNo, ItemType, ItemName, PriceCap, ServType, "
                          u"Price, Remark"
                          u" ORDER BY OrderUserID, OrderTime, TypeNo, ItemName, PriceCap, Remark");
    }
    // When every order time is listed, rows come in FileDate order so earlier rounds print before
    // the current one.
    return sql.append(listAll ? u" ORDER BY FileDate, ListNo" : u" ORDER BY ListNo");
}

// The closing lines printed at the foot of the ticket, in Code order. A failed query returns no
// lines, and a failure while reading rows is copied into `failure`, so the caller can check it
// together with its other lookups.
QStringList closingRemarks(DbConnection& db, Failure* failure) {
    QStringList lines;
    auto result = db.query(QStringLiteral("SELECT Dscp FROM xxCODE WHERE CodeType = 'OrderRemark' ORDER BY Code"),
                           failure);
    if (!result) return lines;
    while (result->next()) lines << result->text(0);
    if (result->failure().isSet()) *failure = result->failure();
    return lines;
}

}  // namespace

// Returns false, without printing, when the port is not ready, the header cannot be read, the item
// query fails or finds no rows, or a remark lookup fails. `number` is advanced even though it is
// not printed. True once the ticket bytes are passed to deliverRawTicket.
bool printRawOrderTicket(PrintContext& ctx, const QString& orderPID, const QString& orderTime, const QString& port,
                         OrderTicketNumber& number) {
    const std::optional<PortRoute> route = readyPort(ctx, port);
    if (!route) return false;
    DbConnection& db = ctx.db;
    const ReceiptFormSettings& s = ctx.forms.receipt(ctx);
    const bool listAll = s.chkPrintOrderListAll == QLatin1String("Y");
    const bool grouped = s.ChkOrderSort == QLatin1String("Y");
    Failure failure;

    OrderHeaderRow header;
    if (!readTicketHeader(ctx, orderPID, kProcedure, QStringLiteral("無法讀取點單資料"), &header)) return false;
    std::vector<AddOnSummaryRow> summary;
    if (grouped) summary = addOnSummary(db, ctx.service.kind, orderPID, QString(), orderTime, listAll);
    std::vector<OrderItemRow> items;
    if (!readOrderItems(db, itemsSql(orderPID, orderTime, listAll, grouped), &items, &failure)) {
        ErrLog(kProcedure, failure);
        return false;
    }
    // An order with no matching items prints nothing and logs nothing.
    if (items.empty()) return false;

    const QString user = items.front().OrderUserID;
    takeOrderTicketNumber(ctx, number);  // drawn for the series; the raw form does not print it
    // Both lookups write into the same `failure`, so a failure in either one stops the ticket at
    // the single check below.
    const QString remark = combinedTablesRemark(db, header, &failure);
    const QStringList closing = closingRemarks(db, &failure);
    if (failure.isSet()) {
        ErrLog(kProcedure, failure);
        return false;
    }
    const QString time5 = orderTime.left(5);
    const bool noAmt = ctx.service.printOrderNoAmt == QLatin1String("Y");
    const bool takeOutOrder = header.isTakeOut();

    using namespace escpos;
    RawTicketWriter w;
    w.control(justifyLeft());
    w.control(printMode(0x30)).control(kanjiMode(0x0C));
    QString title = QStringLiteral("點單> ") + header.TblName;
    if (s.chkNoSeqNo != QLatin1String("Y")) title += QStringLiteral(" - ") + plainNumber(header.TblSeq);
    w.line(title);
    w.control(printMode(0)).control(kanjiMode(0)).line();
    if (s.chkLPTNoAdjustHS != QLatin1String("Y")) w.control(kanjiSpacing()).control(charSpacing(1));
    w.control(lineSpacing(0x55));
    if (!remark.isEmpty()) w.line(QStringLiteral("    ") + remark);
    w.line(QStringLiteral("員: ") + padToBytes(user, 10) + QStringLiteral("  客數: ") +
           padToBytes(plainNumber(header.CustTotal), 2) + QStringLiteral("   時間: ") + time5);
    const QString rule39(39, QLatin1Char('-'));
    w.control(lineSpacing(0x14)).line(rule39).control(lineSpacing(0x46));

    // Prints one item as its text, "  x " and the quantity, padded to 30 bytes, followed by the
    // amount right-aligned in 7 bytes unless amounts are hidden. Text longer than 30 bytes keeps
    // its first 30 bytes on the amount line and continues on the next line.
    auto itemLine = [&](const QString& text, double qty, double amt) {
        const QByteArray bytes = encodeBig5(text + QStringLiteral("  x ") + plainNumber(qty));
        const QByteArray amount = noAmt ? QByteArray() : encodeBig5(QStringLiteral(" ") + padLeftToBytes(plainNumber(amt), 7));
        if (bytes.size() > 30) {
            w.lineBytes(bytes.left(30) + amount);
            w.lineBytes(bytes.mid(30));
        } else {
            w.lineBytes(encodeBig5(padToBytes(decodeBig5(bytes), 30)) + amount);
        }
    };

    double subtotal = 0, exempt = 0;
    bool firstItem = true, separated = false;
    for (OrderItemRow& row : items) {
        QString name = row.ItemName;
        QString priceCap = row.PriceCap;
        // When the name already ends with ')' and the cap is one of these two values, the cap is
        // not appended to the name.
        if (name.endsWith(QLatin1Char(')')) && (priceCap == QStringLiteral("例") || priceCap == QStringLiteral("小")))
            priceCap.clear();
        // A remark that starts with the take-out marker makes the row count as take-out, whatever
        // its ServType says.
        const QString servType = row.Remark.left(2) == kTakeOut ? kTakeOut : row.ServType;
        // With all order times listed, a tilde rule is printed once, before the first row of the
        // current order time. It is not printed when that row is the very first row, since nothing
        // comes before it.
        if (listAll && !separated && row.OrderTime == orderTime) {
            if (!firstItem) w.line(QStringLiteral(" ") + QString(37, QLatin1Char('~')) + QStringLiteral(" "));
            separated = true;
        }
        firstItem = false;
        // Rows named with a trailing "-." are not printed and add nothing to the subtotal or the
        // exempt amount.
        if (name.endsWith(QLatin1String("-."))) continue;
        if (name == QLatin1String("------")) {
            w.line(QStringLiteral(" ") + QString(30, QLatin1Char('-')));
            continue;
        }
        if (row.ItemType == QLatin1String("S2") || row.ItemType == QLatin1String("SX"))
            name = QStringLiteral(" -") + name;
        else if (isAddOn(row.ItemType))
            name = QStringLiteral(" (") + name + QStringLiteral(")");
        // Exempt amounts affect only the service charge computed when all order times are listed;
        // they are still included in the subtotal.
        if (isExemptOnTicket(row.ItemType) ||
            (s.TakeOutNS == QLatin1String("Y") && (takeOutOrder || servType == kTakeOut)))
            exempt += row.Amt;
        QString text = QStringLiteral(" ") + name;
        if (!priceCap.isEmpty()) text += QStringLiteral("-") + priceCap;
        // Each summary row for this item prints its own line and is then cleared so it is used
        // only once. Its main portion is subtracted from the row, and the row prints what is left.
        // Example: row Qty 3, Amt 300; summary mainQty 2, mainAmt 200, total 260. The summary line
        // shows 2 and 260, the row line shows 1 and 100, and the subtotal grows by 360.
        if (grouped) {
            for (AddOnSummaryRow& sum : summary) {
                if (sum.mainName.isEmpty() || sum.mainName != row.ItemName) continue;
                itemLine(text, sum.mainQty, sum.total);
                w.line(QStringLiteral("  -> ") + sum.remarkAndAddOns);
                // The summary line's amount is printed, so it belongs in the subtotal too.
                subtotal += sum.total;
                sum.mainName.clear();
                row.Qty -= sum.mainQty;
                row.Amt -= sum.mainAmt;
            }
        }
        itemLine(text, row.Qty, row.Amt);
        if (!row.Remark.isEmpty()) w.line(QStringLiteral("  -> ") + row.Remark);
        subtotal += row.Amt;
    }
    w.control(lineSpacing(0x14)).line(rule39).control(lineSpacing(0x46));

    const QString& fmt = ctx.config.amtFmt;
    // The service charge lines are printed only when the order total flag is also set.
    if (ctx.kpFlag(QStringLiteral("chkPrintOrderTotal"))) {
        w.line(QStringLiteral("    小計: ") + formatAmount(subtotal, fmt) + QStringLiteral("元"));
        if (ctx.kpFlag(QStringLiteral("chkPrintOrderSVC"))) {
            double service = 0, base = subtotal;
            if (listAll) {
                // The charge is a tenth of the non-exempt subtotal, rounded half up. For example,
                // a subtotal of 305 with 50 exempt gives floor(0.5 + 25.5) = 26.
                service = std::floor(0.5 + (subtotal - exempt) * 10 / 100);
            } else {
                double orderAmt = 0;
                // For a single order time, the charge and the amount it is based on come from
                // orderServiceCharge. The final total then adds the charge to that amount, not to
                // this ticket's subtotal.
                orderServiceCharge(db, s, orderPID, header.AreaNo, header.TblNo, header.TblName, &service, &orderAmt);
                base = orderAmt;
                w.line(QStringLiteral("  總消費: ") + formatAmount(orderAmt, fmt) + QStringLiteral("元"));
            }
            w.line(QStringLiteral("  服務費: ") + formatAmount(service, fmt) + QStringLiteral("元 "));
            w.control(printMode(0x30)).control(kanjiMode(0x0C));
            w.line(QStringLiteral("    合計: ") + formatAmount(service + base, fmt) + QStringLiteral("元"));
            w.control(printMode(0)).control(kanjiMode(0));
        }
    }
    for (const QString& line : closing) w.line(QStringLiteral("    ") + line);
    // With this setting the footer shows the current operating date after three blank lines, in
    // the larger print mode. Otherwise it shows the order's own date after two blank lines.
    if (s.chkLPTRemarkDW == QLatin1String("Y")) {
        w.control(printMode(0x0C)).control(kanjiMode(0x04));
        w.line().line().line(QStringLiteral("[") + ctx.curOpDate + QStringLiteral("]"));
    } else {
        w.line().line(QStringLiteral("[") + header.OrderDate + QStringLiteral("]"));
    }
    // The print mode is reset before feeding and cutting, so the next ticket on this printer
    // starts in the normal mode.
    w.control(printMode(0)).control(kanjiMode(0)).control(feed(4)).control(cut());

    deliverRawTicket(ctx, kProcedure, *route, w.bytes());
    return true;
}

}  // namespace tcpsrv
