// Kitchen station tickets on a raw receipt printer: the list ticket and the item tickets.
#include "core/logs.h"
#include "core/numeric_text.h"
#include "db/connection.h"
#include "db/parameters.h"
#include "db/quoting.h"
#include "printing/print_notice.h"
#include "printing/print_values.h"
#include "printing/raw_text.h"
#include "printing/raw_ticket_frame.h"
#include "printing/raw_tickets.h"
#include "printing/ticket_sink.h"

namespace tcpsrv {

namespace {

// Procedure name under which a failed query goes to the error log and which travels with the
// delivered RawTicket.
const QString kProcedure = QStringLiteral("frmTM88II_TM_LPTKPort");
// Rule of 42 dashes that separates the heading, the items and the footer on both ticket kinds.
const QString kRule42(42, QLatin1Char('-'));

// Values shared by every ticket of one station's batch; `title` is left empty at construction and
// filled by printRawStationTickets once the series number is known.
struct Series {
    QString title;
    QString orderPID;
    QString orderTime;
    QString servID;
    QString curOpDate;
};

// One ticket for the whole batch: a large title and table, the server and order time, one line per
// item (plus a remark line when there is one), the item count, the operating date, then feed and
// cut.
void listTicket(RawTicketWriter& w, const Series& s, const std::vector<OrderItemRow>& items) {
    using namespace escpos;
    w.control(printMode(32)).control(kanjiMode(4)).control(lineSpacing(70));
    w.line(QStringLiteral(" <<") + s.title + QStringLiteral(">>"));
    w.control(printMode(48)).control(kanjiMode(12));
    w.line(QStringLiteral("桌次: [") + s.orderPID + QStringLiteral("]"));
    w.control(printMode(0)).control(kanjiMode(0)).control(lineSpacing(70));
    w.line(QStringLiteral(" "));
    w.line(QStringLiteral("點單人員: ") + s.servID);
    // Only the first five characters of the stored time are printed, so "12:34:56" would show as
    // "12:34".
    w.line(QStringLiteral("點單時間: ") + s.orderTime.left(5));
    w.control(lineSpacing(20)).line(QStringLiteral("               品名 x數量 "));
    w.line(kRule42);
    w.control(lineSpacing(80)).control(printMode(32)).control(kanjiMode(4));
    for (const OrderItemRow& r : items) {
        w.line(kitchenItemName(r.ItemName, r.ItemType, r.PriceCap) + QStringLiteral(" x") + plainNumber(r.Qty));
        if (!r.Remark.isEmpty()) w.line(QStringLiteral("  ->") + r.Remark);
    }
    w.control(printMode(0)).control(kanjiMode(0)).line(kRule42);
    // The count is the number of item rows, not the sum of their quantities.
    w.control(lineSpacing(20)).line(QStringLiteral("  <本次點單共") + QString::number(items.size()) + QStringLiteral("項>"));
    w.control(lineSpacing(70)).line(QStringLiteral("  <") + s.curOpDate + QStringLiteral(">"));
    w.control(feed(5)).control(cut());
}

// The ticket of one item, ordinal n of the series.
void itemTicket(RawTicketWriter& w, const Series& s, const OrderItemRow& r, int n, const QString& printTime) {
    using namespace escpos;
    w.control(printMode(48)).control(kanjiMode(12));
    w.line(QStringLiteral("     [") + r.OrderPID + QStringLiteral("]"));
    // A `line()` with no text adds only CR LF, giving a blank line.
    w.control(printMode(0)).control(kanjiMode(0)).line().control(lineSpacing(70));
    w.line(QStringLiteral(" 點單時間:") + r.OrderTime.left(5) + QString(10, QLatin1Char(' ')) +
           QStringLiteral("印單時間:") + printTime);
    w.line(QStringLiteral(" 出菜單號:") + s.title + QStringLiteral(" 第") + QString::number(n) + QStringLiteral("項"));
    w.line(kRule42);
    w.control(printMode(48)).control(kanjiMode(12));
    const QString name = kitchenItemName(r.ItemName, r.ItemType, r.PriceCap);
    // A negative quantity is a returned item: it gets the "[退] " prefix and the quantity with its
    // sign, instead of " x" and the quantity.
    const QString text = r.Qty < 0 ? QStringLiteral("[退] ") + name + QStringLiteral(" ") + plainNumber(r.Qty) + QStringLiteral("份!")
                                   : name + QStringLiteral(" x") + plainNumber(r.Qty);
    // The first 20 characters are fitted to exactly 40 Big5 bytes. Characters 21 to 40 go on a
    // second line only when the text is longer than 20 characters.
    w.line(padToBytes(text.left(20), 40));
    if (text.size() > 20) w.line(text.mid(20, 20));
    if (!r.Remark.isEmpty()) w.line(QStringLiteral(" <") + r.Remark + QStringLiteral(">"));
    w.control(printMode(0)).control(kanjiMode(0)).line(kRule42);
    w.line(QStringLiteral("  <") + s.curOpDate + QStringLiteral(">"));
    w.control(feed(5)).control(cut());
}

}  // namespace

QString kitchenItemName(const QString& itemName, const QString& itemType, const QString& priceCap) {
    QString name = itemName;
    if (itemType == QLatin1String("S2") || itemType == QLatin1String("SX"))
        name = QStringLiteral(" -") + itemName;
    else if (itemType == QLatin1String("A1") || itemType == QLatin1String("T1") || itemType == QLatin1String("AN") ||
             itemType == QLatin1String("TN"))
        name = QStringLiteral(" (") + itemName + QStringLiteral(") ");
    // The price cap comes after the type decoration, so "Tea" of type "A1" with cap "L" prints "
    // (Tea) -L".
    if (!priceCap.isEmpty()) name += QStringLiteral("-") + priceCap;
    return name;
}

bool printRawStationTickets(PrintContext& ctx, const QString& orderPID, const QString& orderTime,
                            const QString& kport, const QString& port, const QString& printList,
                            const QString& printItem, qint64* slipNo, const QString& failureText) {
    // The port is checked first. An unready port returns false before anything is read from the
    // database.
    const std::optional<PortRoute> route = readyPort(ctx, port);
    if (!route) return false;
    DbConnection& db = ctx.db;
    Failure failure;
    OrderHeaderRow header;
    // The header is needed only for ServID on the list ticket. A missing order or a failed read
    // stops here without a ticket.
    if (!readTicketHeader(ctx, orderPID, kProcedure, QStringLiteral("無法讀取點單資料"), &header)) return false;
    QString sortByType;
    // Only "Y" in any letter case sorts by type number and item name. A missing parameter leaves
    // the text empty, and the rows keep ListNO order.
    if (getParamValue(db, QStringLiteral("KPSortByType"), &sortByType)) sortByType = sortByType.toUpper();
    std::vector<OrderItemRow> items;
    const BoundSql sql = BoundSql(QStringLiteral(" SELECT * From ORDERI Where OrderPID = "))
                             .bind(QuotStr(orderPID))
                             .append(u"   AND OPDate Is Null   AND OrderTime = ")
                             .bind(QuotStr(orderTime))
                             .append(u"   AND KPort = ")
                             .bind(QuotStr(kport))
                             .append(sortByType == QLatin1String("Y") ? u"   ORDER BY TypeNo, ItemName "
                                                                      : u"   ORDER BY ListNO");
    // A failed item query is logged under kProcedure and returns false, so no ticket is delivered.
    if (!readOrderItems(db, sql, &items, &failure)) {
        ErrLog(kProcedure, failure);
        return false;
    }
    RawTicketWriter w;
    w.control(escpos::justifyLeft());
    // With no matching rows the ticket still goes out, but it holds only ESC @ and left
    // justification, and `slipNo` is not written.
    if (!items.empty()) {
        // The first row's KPMark decides the series. An empty mark draws a fresh station number;
        // otherwise the batch is a reprint and its mark is reused as the number.
        const QString mark = items.front().KPMark.trimmed();
        qint64 number = 0;
        Series series{QString(), orderPID, orderTime, header.ServID, ctx.curOpDate};
        if (mark.isEmpty()) {
            // A failed draw is only logged. `number` stays 0, the title reads "…-0000" formatted
            // by format0000, and the later `*slipNo > 0` check leaves the ticket unmarked.
            if (!drawStationSlipNo(ctx, kport, &number))
                WriteLog(QStringLiteral("編號程序錯誤-KPort:") + kport + QStringLiteral("/NoBy:") + ctx.orderNoBy);
            series.title = kport + QStringLiteral("出菜單-") + format0000(number);
        } else {
            number = static_cast<qint64>(Val(mark));
            series.title = kport + QStringLiteral("補印單-") + mark;
        }
        *slipNo = number;
        if (printList == QLatin1String("Y")) listTicket(w, series, items);
        if (printItem == QLatin1String("Y")) {
            // The print time is taken once, so every item ticket of the series shows the same
            // time.
            const QString printTime = ctx.now.time().toString(QStringLiteral("HH:mm:ss"));
            const QString count = QString::number(items.size());
            int n = 0;
            for (const OrderItemRow& r : items) {
                // The ordinal `n` counts from 1 in query order. The status line shows the row's
                // ListNo instead.
                itemTicket(w, series, r, ++n, printTime);
                showStatus(ctx, QStringLiteral("項次[") + plainNumber(r.ListNo) + QStringLiteral("/") + count +
                           QStringLiteral("]:") + r.ItemName);
            }
        }
    }
    // The init bytes (ESC @) are sent before the body. `mark` starts empty and is set only when
    // the sink marks on delivery.
    RawTicket ticket{kProcedure, *route, escpos::initialize(), w.bytes(), std::nullopt};
    // A series without a number (nothing to print, or the numbering failed) marks nothing.
    if (ctx.tickets.marksOnDelivery() && *slipNo > 0 && !items.empty())
        ticket.mark = SlipMark{orderPID, orderTime, kport, format0000(*slipNo), failureText, true};
    // True means the ticket was handed to the sink, not that it has printed.
    ctx.tickets.deliver(std::move(ticket));
    return true;
}

}  // namespace tcpsrv
