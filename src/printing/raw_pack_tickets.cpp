// Take-away number ticket and pack ticket on a raw receipt printer.
#include <cmath>
#include <map>
#include "core/logs.h"
#include "db/connection.h"
#include "db/parameters.h"
#include "db/quoting.h"
#include "printing/print_forms.h"
#include "printing/print_values.h"
#include "printing/raw_text.h"
#include "printing/raw_ticket_frame.h"
#include "printing/raw_tickets.h"

namespace tcpsrv {

namespace {

// Procedure names used for the error log and passed to deliverRawTicket, one for each ticket.
const QString kToGo = QStringLiteral("frmTM88II_TM_LPTtogo");
const QString kPack = QStringLiteral("frmTM88II_TM_LPTpack");
const QString kRule42(42, QLatin1Char('-'));

bool isAddOn(const QString& t) {
    return t == QLatin1String("A1") || t == QLatin1String("AN") || t == QLatin1String("T1") || t == QLatin1String("TN");
}

}  // namespace

// Needs no database: prints the order time and either the table name or the sequence number,
// depending on chkNoSeqNo, then the current operating date, and cuts.
bool printRawToGoTicket(PrintContext& ctx, const QString& tblName, const QString& tblSeq, const QString& orderTime,
                        const QString& port) {
    const std::optional<PortRoute> route = readyPort(ctx, port);
    if (!route) return false;
    const ReceiptFormSettings& s = ctx.forms.receipt(ctx);
    using namespace escpos;
    RawTicketWriter w;
    w.control(justifyLeft());
    w.control(printMode(0x30)).control(kanjiMode(0x0C)).line(QStringLiteral("  <號碼單> "));
    w.control(printMode(0)).control(kanjiMode(0)).line();
    w.line(QStringLiteral("  點單時間:") + orderTime).line().line();
    w.control(printMode(0x30)).control(kanjiMode(0x0C));
    w.line(s.chkNoSeqNo == QLatin1String("Y") ? QStringLiteral("      桌號: ") + tblName
                                               : QStringLiteral("        序號: ") + tblSeq);
    w.control(printMode(0)).control(kanjiMode(0));
    w.line(QString(13, QLatin1Char(' ')) + QString(20, QLatin1Char('-'))).line();
    w.line(QStringLiteral("  <") + ctx.curOpDate + QStringLiteral(">"));
    w.control(feed(5)).control(cut());
    deliverRawTicket(ctx, kToGo, *route, w.bytes());
    return true;
}

// Returns false, without printing, when the port is not ready, the header of "tblName-tblSeq"
// cannot be read, or no items match. True once the bytes are passed to deliverRawTicket.
bool printRawPackTicket(PrintContext& ctx, const QString& tblName, const QString& tblSeq, const QString& orderTime,
                        const QString& port) {
    const std::optional<PortRoute> route = readyPort(ctx, port);
    if (!route) return false;
    DbConnection& db = ctx.db;
    const ReceiptFormSettings& s = ctx.forms.receipt(ctx);
    const QString orderPID = tblName + QStringLiteral("-") + tblSeq;
    Failure failure;
    OrderHeaderRow header;
    if (!readTicketHeader(ctx, orderPID, kPack, QStringLiteral("無法讀取點單資料") + orderPID, &header)) return false;
    const bool takeOut = header.isTakeOut();
    QString sql = QStringLiteral("SELECT * FROM ORDERI WHERE OrderPID = ") + QuotStr(orderPID) +
                  QStringLiteral("   AND OPDate Is Null");
    // An empty `orderTime` lists the items of every order time.
    if (!orderTime.isEmpty()) sql += QStringLiteral("   AND OrderTime = ") + QuotStr(orderTime);
    // For an order that is not take-out as a whole, only rows with one of the listed service types
    // are packed.
    if (!takeOut) sql += QStringLiteral("   AND ServType IN ('外帶', '外賣', '外送')");
    sql += QStringLiteral(" ORDER BY ListNo");
    std::vector<OrderItemRow> items;
    if (!readOrderItems(db, sql, &items, &failure)) {
        ErrLog(kPack, failure);
        return false;
    }
    if (items.empty()) return false;

    using namespace escpos;
    RawTicketWriter w;
    w.control(justifyLeft()).control(printMode(0x30)).control(kanjiMode(0x0C));
    w.line(QStringLiteral(" ")).line();
    w.line(QStringLiteral("  <打包單>   ")).line();
    w.line(s.chkNoSeqNo == QLatin1String("Y") ? tblName : tblName + QStringLiteral(" - ") + tblSeq).line();
    if (!header.BillTime.isEmpty())
        w.line(QStringLiteral("  [") + header.BillTime + QStringLiteral("]"));
    else if (!header.Remark.isEmpty())
        w.line(QStringLiteral("  [") + header.Remark + QStringLiteral("]"));
    w.control(printMode(0)).control(kanjiMode(0)).line().control(lineSpacing(0x55));
    w.line(QStringLiteral("點單時間:") + orderTime.left(5));
    w.control(lineSpacing(0x14)).line(QStringLiteral("             品   名                數量 "));
    w.line(kRule42).control(lineSpacing(0x55)).control(printMode(0x20)).control(kanjiMode(0x04));

    double amount = 0, portions = 0;
    std::map<QString, double> byKitchenType;
    for (const OrderItemRow& r : items) {
        QString name = r.ItemName;
        if (r.ItemType == QLatin1String("S2") || r.ItemType == QLatin1String("SX"))
            name = QStringLiteral(" -") + name;
        else if (isAddOn(r.ItemType))
            name = QStringLiteral(" (") + name + QStringLiteral(")");
        // Add-ons are printed, but they are not counted as portions or in the per-kitchen-type
        // totals; their amounts still go into `amount`.
        if (!isAddOn(r.ItemType)) {
            portions += r.Qty;
            byKitchenType[r.RefKPType] += r.Qty;
        }
        const QString cell = r.PriceCap.isEmpty() ? name : name + QStringLiteral("-") + r.PriceCap;
        // The first 8 characters are padded to 16 bytes, followed by the quantity right-aligned in
        // 4 bytes; the rest of a longer name goes on its own line below.
        w.line(padToBytes(cell.left(8), 16) + padLeftToBytes(plainNumber(r.Qty), 4));
        if (cell.size() > 8) w.line(cell.mid(8));
        // The take-out marker is removed from the remark; a remark that held only the marker
        // prints no line.
        const QString remark = QString(r.Remark).remove(QStringLiteral("外帶"));
        if (!remark.isEmpty()) w.line(QStringLiteral(" >") + remark);
        amount += r.Amt;
    }
    w.control(printMode(0)).control(kanjiMode(0)).control(lineSpacing(0x14)).line(kRule42);
    w.control(lineSpacing(0x55)).control(printMode(0x20)).control(kanjiMode(0x04));
    const QDate today = ctx.now.date();
    // With per-kitchen-type totals, one line is printed for each type in ascending code order,
    // because the map is sorted. A type with no description in KPTYPE is labelled with a fixed
    // prefix followed by its code.
    if (s.PackSumKPTYPE == QLatin1String("Y")) {
        for (const auto& [code, qty] : byKitchenType) {
            QString dscp;
            if (!getCodeDscp(db, QStringLiteral("KPTYPE"), code, &dscp)) dscp = QStringLiteral("部門") + code;
            w.line(QStringLiteral("  ") + dscp + QStringLiteral(" : ") + plainNumber(qty) + QStringLiteral("份"));
        }
        w.line(today.toString(QStringLiteral("yyyy/MM/dd")));
    } else {
        w.line(today.toString(QStringLiteral("yy/MM/dd")) + QStringLiteral("  <共 ") + plainNumber(portions) +
               QStringLiteral("份>"));
    }
    w.control(printMode(0)).control(kanjiMode(0)).control(lineSpacing(0x46));
    if (ctx.kpFlag(QStringLiteral("chkPrintOrderTotal"))) {
        w.control(printMode(0x30)).control(kanjiMode(0x0C));
        // The subtotal is rounded down to a whole amount before formatting, then right-aligned in
        // 19 bytes.
        w.line(padLeftToBytes(QStringLiteral("小計:") + formatAmount(std::floor(amount), ctx.config.amtFmt) +
                                  QStringLiteral("元"),
                              19));
        w.control(printMode(0)).control(kanjiMode(0));
    }
    w.line().control(lineSpacing(0x64));
    if (s.PrintPackAddr == QLatin1String("Y") && isDeliveryOrder(header)) {
        CustomerInfo customer;
        // Blank address placeholders, kept when no customer is found.
        customer.addr1 = QStringLiteral(" _______ 路/街\r\n");
        customer.addr2 = QStringLiteral("              號\r\n               樓");
        CustomerInfo found;
        // A failed lookup is logged and the blank block printed: the food still goes out.
        if (!lookupDeliveryCustomer(db, header, &found, &failure)) ErrLog(kPack, failure);
        else if (found.found) customer = found;
        w.control(printMode(0x20)).control(kanjiMode(0x04));
        w.line(QStringLiteral("客戶：") + customer.name);
        w.line(QStringLiteral("電話：") + customer.phone);
        w.line(QStringLiteral("地址：") + customer.addr1 + QStringLiteral(" ") + customer.addr2);
        w.line(QStringLiteral("備註：") + customer.remark);
        w.control(printMode(0)).control(kanjiMode(0));
    }
    // Up to two fixed closing remarks from the form settings; each empty one prints no line.
    if (!s.PrintPackRemark1.isEmpty()) w.line(QStringLiteral(" ") + s.PrintPackRemark1);
    if (!s.PrintPackRemark2.isEmpty()) w.line(QStringLiteral(" ") + s.PrintPackRemark2);
    w.control(feed(4)).control(cut());
    deliverRawTicket(ctx, kPack, *route, w.bytes());
    return true;
}

}  // namespace tcpsrv
