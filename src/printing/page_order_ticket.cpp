// The order ticket on page printers: the "TM-88S1" layout and the framed "TM-88II" layout
// (a head and a tail on every page).
#include "printing/page_order_ticket.h"

#include <cmath>
#include "core/amount_format.h"
#include "core/date_format.h"
#include "core/logs.h"
#include "db/connection.h"
#include "db/quoting.h"
#include "printing/order_calcs.h"
#include "printing/page_ticket_common.h"
#include "printing/print_forms.h"
#include "printing/print_notice.h"
#include "printing/print_routes.h"
#include "printing/raw_text.h"
#include "printing/ticket_sink.h"

namespace tcpsrv {

using page::num;

namespace {

// Shown in the status and in a print notice when the order header cannot be read.
const QString kNoOrderData = QStringLiteral("無法讀取點單資料");

// Rows of these item types count toward `exempt` in the order ticket, which the full-list service
// charge leaves out.
bool isExemptType(const QString& type) {
    static const QStringList exempt = {QStringLiteral("NS"), QStringLiteral("NI"), QStringLiteral("SN"),
                                       QStringLiteral("SX"), QStringLiteral("AN"), QStringLiteral("TN")};
    return exempt.contains(type);
}

// Only a row marked "F" in any case and with an amount of exactly zero counts; an "F" row with a
// price keeps its amount.
bool isComplimentary(const OrderItemRow& row) {
    return row.DelMark.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0 && row.Amt == 0;
}

// The closing remark lines of the order tickets (xxCode "OrderRemark", in code order).
QStringList orderRemarkLines(DbConnection& db, const QString& procedure) {
    QStringList lines;
    Failure failure;
    // On a query failure the error is logged and the ticket gets no closing lines; it is still
    // printed.
    auto result = db.query(QStringLiteral("SELECT Dscp FROM xxCODE WHERE CodeType = 'OrderRemark' ORDER BY Code"), &failure);
    if (!result) {
        ErrLogBox(procedure, failure);
        return lines;
    }
    while (result->next())
        lines << result->text(0);
    return lines;
}

// Printed beside the number of a ticket printed again as a copy (PrintOrderCopy).
const QString kCopyMark = QStringLiteral("[副本]");

// A ticket number text: the form's caption and the number, or "" when a copy has no
// ticket to repeat; a copy carries the copy mark beside it.
QString ticketText(PrintContext& ctx, const QString& caption, OrderTicketNumber& number) {
    // Called once per ticket build, so every page of one ticket shows the same number.
    const QString text = takeOrderTicketNumber(ctx, number);
    const QString shown = text.isEmpty() ? QString() : caption + text;
    if (!number.copy)
        return shown;
    return shown.isEmpty() ? kCopyMark : shown + u' ' + kCopyMark;
}

}  // namespace

// Returns false without touching `document` when the header cannot be read (a status and a notice
// are shown) or when no item rows are found. An item query failure is logged, and the empty row
// list then ends the build without a notice.
bool buildOrderTicketS1(PrintContext& ctx, const ReceiptFormSettings& s, const QString& orderPID,
                        const QString& orderTime, OrderTicketNumber& number, PageDocument* document) {
    const QString proc = QStringLiteral("frmTM88II_PrintOrderS1");
    Failure failure;
    OrderHeaderRow header;
    if (!readOrderHeader(ctx.db, openOrderHeaderSql(orderPID), &header, &failure)) {
        if (failure.isSet())
            ErrLogBox(proc, failure);
        showStatus(ctx, kNoOrderData);
        printNotice(ctx, kNoOrderData);
        return false;
    }
    // With list-all, every unprinted row of the order is listed by file date; otherwise only rows
    // of this `orderTime` are listed. Both filter out items whose name ends in "..".
    const bool listAll = s.chkPrintOrderListAll == QLatin1String("Y");
    QString sql = QStringLiteral(" SELECT * From ORDERI WHERE OrderPID = ") + QuotStr(orderPID) +
                  QStringLiteral("   AND OPDate Is Null   AND Right(ItemName, 2) <> '..' ");
    sql += listAll ? QStringLiteral(" ORDER BY FileDate, ListNo")
                   : QStringLiteral("   AND OrderTime = ") + QuotStr(orderTime) + QStringLiteral(" ORDER BY ListNo");
    std::vector<OrderItemRow> rows;
    if (!readOrderItems(ctx.db, sql, &rows, &failure))
        ErrLogBox(proc, failure);
    if (rows.empty())
        return false;
    // Safe because the empty case returned above; the staff shown is the first row's.
    const QString user = rows.front().OrderUserID;
    const QString ticket = ticketText(ctx, QStringLiteral("點單號 - "), number);
    const QString remark = combinedTablesRemark(ctx.db, header, &failure);
    const bool noAmt = ctx.service.printOrderNoAmt == QLatin1String("Y");
    const bool noSeq = s.chkNoSeqNo == QLatin1String("Y");
    // The item rules run the standard rule width, shifted right by the receipt offset like
    // everything else.
    const double left = s.TMXLT, right = page::kRuleWidth + s.TMXLT;

    PageDocument doc;
    doc.startDoc();
    doc.leftEdge(left);
    doc.align(PageDocument::kAlignCenter);
    doc.setY(200);
    doc.setX(500 + s.TMXLT);
    doc.fontName(page::kReceiptFont);
    doc.fontSize(15);
    doc.bold(true);
    // Without sequence numbers the title shows the table name; otherwise it shows the order id.
    // The "\r\n" ends the line so X returns to the left edge.
    doc.text((noSeq ? QStringLiteral("桌名: ") + header.TblName : QStringLiteral("桌次: ") + orderPID) + QStringLiteral("\r\n"));
    doc.lineSpacing(110);
    doc.extraSpacing(50);
    // For this delivery table name the header's `Remark` holds a customer number. Column 1 of the
    // lookup is the customer name, which stays empty when the query fails or finds nobody.
    if (header.TblName == QStringLiteral("外送+")) {
        QString custName;
        auto cust = ctx.db.query(QStringLiteral("SELECT CUSTNO, CUSTNAME, Tel1, BillAddr1, BillAddr2, Remark1 FROM Cust WHERE CustNo = ") +
                                     QuotStr(header.Remark),
                                 &failure);
        if (!cust)
            ErrLogBox(proc, failure);
        else if (cust->next())
            custName = cust->text(1);
        doc.fontSize(13);
        doc.moveY(30);
        doc.paragraph(QStringLiteral("客戶: ") + custName);
    }
    if (!remark.isEmpty()) {
        doc.fontSize(13);
        doc.moveY(30);
        doc.paragraph(QStringLiteral("  ") + remark);
    }
    doc.fontSize(12);
    doc.moveY(90);
    if (noSeq)
        doc.text(QStringLiteral(" 客 數: ") + num(header.CustTotal) + QStringLiteral("\r\n"));
    else
        doc.text(ticket + QStringLiteral("     客數:") + num(header.CustTotal) + QStringLiteral("\r\n"));
    doc.text(QStringLiteral("點單時間:") + orderTime.left(5) + QStringLiteral("   人員:") + padToBytes(user, 6) +
             QStringLiteral("\r\n"));
    doc.moveY(50);
    page::itemTableHeading(doc, left, right, noAmt, QStringLiteral("<2250|^700|>700"));
    // A ticket longer than the paper repeats its heading on the next page.
    PageDocument head;
    // The continuation head is its own document: same title with a continued mark, the ticket
    // number only when sequence numbers are shown, and the same column heading so columns line up
    // across pages.
    head.setY(200);
    head.align(PageDocument::kAlignCenter);
    head.fontName(page::kReceiptFont);
    head.fontSize(15);
    head.bold(true);
    head.paragraph((noSeq ? QStringLiteral("桌名: ") + header.TblName : QStringLiteral("桌次: ") + orderPID) +
                   QStringLiteral(" (續)"));
    head.bold(false);
    if (!noSeq && !ticket.isEmpty()) {
        head.fontSize(12);
        head.paragraph(ticket);
    }
    head.moveY(50);
    page::itemTableHeading(head, left, right, noAmt, QStringLiteral("<2250|^700|>700"));
    // Handed to the layout, which starts each new page with it when rows overflow.
    doc.pageHead(std::move(head));

    doc.align(PageDocument::kAlignCenter);
    doc.fontSize(s.PrintOrderFontSize);
    doc.bold(false);
    // Both formats fill the line: 2650+900 without amounts, and 2400+450+800 with them.
    const QString rowFormat = noAmt ? QStringLiteral("2650|>900") : QStringLiteral("2400|>450|>800");
    int count = 0;
    double subtotal = 0, exempt = 0;
    bool separated = false;
    for (const OrderItemRow& row : rows) {
        const QString cap = page::shownPriceCap(row);
        // These rows are skipped entirely: not printed, not counted, and not added to the subtotal
        // or the exempt sum.
        if (row.ItemName.endsWith(QStringLiteral("-.")))
            continue;
        // A separator row draws a rule with space around it and is not counted as an item.
        if (row.ItemName == QLatin1String("------")) {
            doc.moveY(100);
            doc.rule(0, 3000);
            doc.moveY(200);
            continue;
        }
        ++count;
        // Starts at the second counted item, so the rule separates items and never precedes the
        // first.
        if (count >= 2 && s.PrintOrderAddLine == QLatin1String("Y")) {
            doc.moveY(100);
            doc.rule(0, 3000);
            doc.moveY(200);
        }
        QString name = row.ItemName;
        QString itemRemark = row.Remark;
        const QString& type = row.ItemType;
        // Sub-items are indented. A short name (under 7 characters including the two-character
        // prefix) takes its remark inline in brackets, which suppresses the separate remark row
        // below.
        if (type == QLatin1String("S2") || type == QLatin1String("SX")) {
            name = QStringLiteral(" -") + name;
            if (name.size() < 7 && !itemRemark.isEmpty()) {
                name += u'[' + itemRemark + u']';
                itemRemark.clear();
            }
        } else if (page::isAddOnType(type)) {
            name = QStringLiteral(" (") + name + u')';
        }
        // The exemption is added before the price cap is appended and independent of the
        // complimentary test. With `TakeOutNS`, every row of a take-out order, or any row served
        // as take-out, is exempt as well.
        if (isExemptType(type) ||
            (s.TakeOutNS == QLatin1String("Y") && (header.isTakeOut() || row.ServType == QStringLiteral("外帶"))))
            exempt += row.Amt;
        if (!cap.isEmpty())
            name += u'-' + cap;
        QString body;
        if (noAmt)
            body = name + (isComplimentary(row) ? QStringLiteral("[招待]") : QString()) + u'|' + num(row.Qty) + u';';
        else
            body = name + u'|' + num(row.Qty) + u'|' + (isComplimentary(row) ? QStringLiteral("招待") : num(row.Amt)) + u';';
        // In list-all mode the first row of the current round gets a double rule above it, setting
        // it off from earlier rounds. `count` already includes this row, so the rule is drawn only
        // when a counted item came before it.
        if (listAll && !separated && row.OrderTime == orderTime) {
            separated = true;
            if (count > 1) {
                doc.rule(left, right);
                doc.moveY(30);
                doc.rule(left, right);
                doc.moveY(100);
            }
        }
        doc.table(rowFormat, body);
        if (!itemRemark.isEmpty())
            doc.table(QStringLiteral("<3680;"), QStringLiteral(" -> ") + itemRemark + u';');
        // Each amount is floored before summing, so 12.7 adds 12. Complimentary rows add zero.
        subtotal += std::floor(row.Amt);
    }
    doc.rule(left, right);
    doc.fontSize(12);
    doc.bold(false);
    doc.moveY(50);
    doc.paragraph(QStringLiteral(" <共") + QString::number(count) + QStringLiteral("項>"));
    doc.moveY(100);
    doc.fontSize(14);
    doc.bold(true);
    doc.tableBorder(0);
    doc.align(PageDocument::kAlignCenter);
    // Each total is a borderless two-column row: caption right-aligned, amount in the configured
    // format followed by the unit character.
    const auto total = [&doc, &ctx](const QString& caption, double value) {
        doc.table(QStringLiteral(">1800|<1600;"), caption + u'|' + formatAmount(value, ctx.config.amtFmt) + QStringLiteral("元;"),
                  true);
    };
    // Totals print only with this kitchen-printer flag, and the service lines only with the second
    // one too.
    if (ctx.kpFlag(QStringLiteral("chkPrintOrderTotal"))) {
        total(QStringLiteral("小計:"), subtotal);
        if (ctx.kpFlag(QStringLiteral("chkPrintOrderSVC"))) {
            if (listAll) {
                // Ten percent of the non-exempt part, rounded half up. Subtotal 1230 with 200
                // exempt gives floor(0.5 + 103) = 103 and a total of 1333; a base of 1035 gives
                // floor(104.0) = 104.
                const double service = std::floor(0.5 + (subtotal - exempt) * 10 / 100);
                total(QStringLiteral("服務費:"), service);
                total(QStringLiteral("合計:"), service + subtotal);
            } else {
                double service = 0, orderAmt = 0;
                // Outside list-all mode the amounts printed here come from `orderServiceCharge`,
                // not from the rows listed above, so the printed subtotal and the order amount can
                // differ.
                orderServiceCharge(ctx.db, s, orderPID, header.AreaNo, header.TblNo, header.TblName, &service, &orderAmt);
                total(QStringLiteral("總消費:"), orderAmt);
                total(QStringLiteral("服務費:"), service);
                total(QStringLiteral("總金額:"), service + orderAmt);
            }
        }
    }
    // Ordered by code, each line indented by three spaces.
    const QStringList closing = orderRemarkLines(ctx.db, proc);
    if (!closing.isEmpty()) {
        doc.fontSize(12);
        doc.bold(false);
        doc.moveY(50);
        for (const QString& line : closing)
            doc.paragraph(QStringLiteral("   ") + line);
    }
    if (ctx.kpFlag(QStringLiteral("chkPrintTableAgain"))) {
        doc.moveY(50);
        doc.paragraph(QStringLiteral(" [桌次:") + orderPID + u']');
    }
    doc.bold(true);
    doc.align(PageDocument::kAlignCenter);
    doc.fontSize(10);
    doc.moveY(100);
    doc.setX(50 + s.TMXLT);
    // An empty paragraph still moves Y down one line height, leaving a blank line before the date.
    doc.paragraph(QString());  // the footer line, empty on this ticket
    doc.bold(false);
    doc.text(u'[' + ctx.curOpDate + QStringLiteral("] \r\n"));
    doc.endDoc();
    doc.tableBorder(4);
    *document = std::move(doc);
    return true;
}

namespace {

// Values shared by the head drawn on every page and by the tail. `header` is a reference, so a
// frame must not outlive the header row it was built from.
struct FrameValues {
    double left;
    QString ticket;
    QString orderTime5;
    QString orderDate;  // in the Calendar setting's form
    const OrderHeaderRow& header;
};

// Draws one page's frame, from Y 100 to 8100 and 3800 twips wide, with the ticket line, a rule and
// three borderless info rows. The last of those rows carries the page-number token. It ends with
// the bordered column heading, leaving the font at 10 points and the alignment centred.
void orderHead(PageDocument& doc, const FrameValues& v) {
    const double right = 3800 + v.left;
    doc.leftEdge(v.left);
    doc.lineSpacing(100);
    doc.extraSpacing(50);
    doc.rect(v.left, 100, right, 8100);
    doc.align(PageDocument::kAlignLeft);
    doc.fontSize(14);
    doc.setY(200);
    doc.text(QStringLiteral("     ") + v.ticket + QStringLiteral("\r\n"));
    doc.rule(v.left, right);
    doc.align(PageDocument::kAlignCenter);
    doc.fontSize(10);
    doc.bold(false);
    doc.tableBorder(0);
    // The four info columns sum to 3680, inside the 3800 frame.
    const QString format = QStringLiteral(">850|<1150|>880|<800;");
    doc.table(format, QStringLiteral("桌 次:|") + v.header.OrderPID + QStringLiteral("|人 數:|") +
                          (v.header.CustTotal == 0 ? QString() : num(v.header.CustTotal)) + u';');
    doc.table(format, QStringLiteral("日 期:|") + v.orderDate + QStringLiteral("|時 間:|") +
                          v.orderTime5 + u';');
    doc.table(format, QStringLiteral("服務員|") + padToBytes(v.header.ServID, 9) + QStringLiteral("|頁 次:|") +
                          PageDocument::pageNumberToken() + u';');
    doc.moveY(100);
    doc.tableBorder(6);
    doc.align(PageDocument::kAlignCenter);
    doc.fontSize(10);
    doc.table(QStringLiteral("^550|<1900|>600|<700;"), QStringLiteral("項|品   名|數量|備註;"));
}

// The tail's Y (frame bottom 8100 less 250): item rows end above it.
constexpr double kFrameRowsEnd = 7850;

// Only positions the cursor at the tail and resets the text state; it draws nothing.
void orderTail(PageDocument& doc, const FrameValues& v) {
    doc.bold(false);
    doc.align(PageDocument::kAlignLeft);
    doc.fontSize(10);
    doc.setY(kFrameRowsEnd);
    doc.setX(50 + v.left);
}

}  // namespace

// Unlike the S1 ticket, failures here only log an error and show no status or notice. Only rows of
// this `orderTime` are listed, by list number and then by row number.
bool buildOrderTicketII(PrintContext& ctx, const ReceiptFormSettings& s, const QString& orderPID,
                        const QString& orderTime, OrderTicketNumber& number, PageDocument* document) {
    Failure failure;
    OrderHeaderRow header;
    if (!readOrderHeader(ctx.db, openOrderHeaderSql(orderPID), &header, &failure)) {
        ErrLog(QStringLiteral("IDMSG"), Failure{1, QStringLiteral("ErrorGetOrderH") +
                                                       (failure.isSet() ? u' ' + failure.description : QString())});
        return false;
    }
    std::vector<OrderItemRow> rows;
    // The return value is not checked; an empty result covers both a failure and a missing order,
    // and the failure text is appended to the log when set.
    readOrderItems(ctx.db,
                   QStringLiteral(" SELECT * From ORDERI WHERE OrderPID = ") + QuotStr(orderPID) +
                       QStringLiteral("   AND OPDate Is Null   AND OrderTime = ") + QuotStr(orderTime) +
                       QStringLiteral(" ORDER BY ListNo, RNo"),
                   &rows, &failure);
    if (rows.empty()) {
        ErrLog(QStringLiteral("IDMSG"), Failure{1, QStringLiteral("ErrorGetOrderI") +
                                                       (failure.isSet() ? u' ' + failure.description : QString())});
        return false;
    }
    // The ticket number is taken once here, and the head repeats this same text on every page.
    const FrameValues frame{double(s.TMXLT), ticketText(ctx, QStringLiteral("點菜單號 - "), number), orderTime.left(5),
                            DBDateDisp(QVariant(header.OrderDate), ctx.config.calendar, ctx.config.dateSep), header};
    PageDocument doc;
    doc.startDoc();
    orderHead(doc, frame);
    // The break sequence closes a page at the tail, starts a new page and redraws the frame head.
    // It is passed to `breakIfBelow` for each row rather than set as a page head.
    PageDocument pageBreak;
    orderTail(pageBreak, frame);
    pageBreak.newPage();
    orderHead(pageBreak, frame);
    const QString format = QStringLiteral("^500|<2000|>600|<700;");
    doc.tableBorder(4);
    // Each row is built as a separate document so that a row and its remark move to a new page
    // together.
    for (const OrderItemRow& row : rows) {
        // The row with its remark: a new page before it past Y 7400, or when it would not
        // end above the tail inside the frame.
        PageDocument item;
        item.tableBorder(0);
        item.align(PageDocument::kAlignCenter);
        item.fontSize(10);
        item.bold(false);
        QString name = row.ItemName;
        if (row.ItemType == QLatin1String("S2") || row.ItemType == QLatin1String("SX"))
            name = QStringLiteral(" -") + name;
        else if (page::isAddOnType(row.ItemType))
            name = QStringLiteral(" (") + name + QStringLiteral(") ");
        if (!row.PriceCap.isEmpty())
            name += u'-' + row.PriceCap;
        // The first column shows the list number; the last shows the complimentary word or stays
        // empty.
        item.table(format, num(row.ListNo) + u'|' + name + u'|' + num(row.Qty) + u'|' +
                               (isComplimentary(row) ? QStringLiteral("招待") : QString()) + u';');
        if (!row.Remark.isEmpty())
            item.table(QStringLiteral("<3800;"), QStringLiteral(" >> ") + row.Remark + u';');
        doc.breakIfBelow(7400, pageBreak, std::move(item), kFrameRowsEnd);
    }
    // Closes the item list with a rule across the frame's width before moving to the tail.
    doc.rule(frame.left, 3800 + frame.left);
    orderTail(doc, frame);
    doc.endDoc();
    *document = std::move(doc);
    return true;
}

bool printOrderTicketS1(PrintContext& ctx, const QString& orderPID, const QString& orderTime,
                        OrderTicketNumber& number) {
    const QString printer = ctx.kp(QStringLiteral("OPrinter"));
    // This ticket needs the printer to be installed, while the framed ticket below only requires
    // that a printer name is set.
    if (!ctx.tickets.isPrinterInstalled(printer)) {
        const QString text = QStringLiteral("沒有安裝印表機:") + printer;
        showStatus(ctx, text);
        printNotice(ctx, text);
        return false;
    }
    PageDocument doc;
    if (!buildOrderTicketS1(ctx, ctx.forms.receipt(ctx), orderPID, orderTime, number, &doc))
        return false;
    // The job is handed over only after a successful build, so a failed build prints nothing and
    // returns false.
    ctx.tickets.deliver(PageJob{printer, page::kReceiptFont, std::move(doc), std::nullopt});
    return true;
}

bool printOrderTicketII(PrintContext& ctx, const QString& orderPID, const QString& orderTime,
                        OrderTicketNumber& number) {
    const QString printer = ctx.kp(QStringLiteral("OPrinter"));
    // An unset printer is reported on screen and as a print notice, and no document is built.
    if (printer.isEmpty()) {
        const QString text = QStringLiteral("未設定點單印表機, 無法列印");
        showStatus(ctx, text);
        printNotice(ctx, text);
        return false;
    }
    PageDocument doc;
    if (!buildOrderTicketII(ctx, ctx.forms.receipt(ctx), orderPID, orderTime, number, &doc))
        return false;
    ctx.tickets.deliver(PageJob{printer, page::kReceiptFont, std::move(doc), std::nullopt});
    return true;
}

}  // namespace tcpsrv
