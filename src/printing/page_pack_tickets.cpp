// Take-away number tickets and pack tickets of the receipt form on page printers.
#include "printing/page_pack_tickets.h"

#include "core/amount_format.h"
#include "core/logs.h"
#include "db/connection.h"
#include "db/parameters.h"
#include "db/quoting.h"
#include "printing/page_ticket_common.h"
#include "printing/print_forms.h"
#include "printing/print_notice.h"
#include "printing/print_routes.h"
#include "printing/ticket_sink.h"

namespace tcpsrv {

using page::num;

namespace {

// The service types whose items go on the pack ticket when the order itself is not take-out; the
// text is spliced into SQL as an IN list, so it must stay a parenthesised list of quoted values.
const QString kPackTypes = QStringLiteral("('外帶', '外賣', '外送')");

// The printed remark of a packed item: its remark without the take-out marks.
QString packRemark(const OrderItemRow& row) {
    // The row's remark is copied first, so the row is left unchanged; remove strips every
    // occurrence, not just the first.
    QString remark = row.Remark;
    return remark.remove(QStringLiteral("外帶"));
}

}  // namespace

// Builds a fixed layout from its arguments and ctx.curOpDate alone, with no database reads, so it
// always returns a finished document.
PageDocument buildToGoTicket(PrintContext& ctx, const ReceiptFormSettings& s, const QString& tblName,
                             const QString& tblSeq, const QString& orderTime) {
    PageDocument doc;
    doc.startDoc();
    doc.extraSpacing(50);
    doc.lineSpacing(110);
    doc.align(PageDocument::kAlignCenter);
    doc.setX(500);
    doc.setY(300);
    doc.fontSize(12);
    doc.text(QStringLiteral("<號碼單>  點單時間:") + orderTime + QStringLiteral("\r\n"));
    doc.moveY(50);
    doc.setX(800);
    doc.rule(800, 2850);
    doc.setX(500);
    doc.moveY(200);
    // Only the exact value "Y" hides the sequence line; any other value, including an empty one,
    // prints it.
    if (s.chkNoSeqNo != QLatin1String("Y"))
        doc.text(QStringLiteral("  序號: ") + tblSeq + QStringLiteral("\r\n"));
    doc.setX(500);
    doc.moveY(100);
    doc.bold(true);
    doc.fontSize(18);
    doc.text(QStringLiteral("  ") + tblName + QStringLiteral("\r\n"));
    doc.setX(500);
    doc.moveY(100);
    doc.fontSize(12);
    doc.text(QStringLiteral("  <") + ctx.curOpDate + QStringLiteral(">\r\n"));
    doc.endDoc();
    return doc;
}

// Reads the open order header and then the batch's items, and lays out the item table, an optional
// total, a footer and optional customer and remark lines. *document is replaced only on success
// and is left as it was when this returns false.
bool buildPackTicket(PrintContext& ctx, const ReceiptFormSettings& s, const QString& tblName, const QString& tblSeq,
                     const QString& orderTime, PageDocument* document) {
    const QString proc = QStringLiteral("frmTM88II_PrintPack");
    // The order key joins table name and sequence with a hyphen, so "A5" and "3" give "A5-3".
    const QString orderPID = tblName + u'-' + tblSeq;
    Failure failure;
    OrderHeaderRow header;
    // The status text and printed notice are issued whenever the header is not read, but an error
    // is logged only when the failure was actually set.
    if (!readOrderHeader(ctx.db, openOrderHeaderSql(orderPID), &header, &failure)) {
        if (failure.isSet())
            ErrLog(proc, failure);
        const QString text = QStringLiteral("無法讀取點單資料") + orderPID;
        showStatus(ctx, text);
        printNotice(ctx, text);
        return false;
    }
    const bool takeOut = header.isTakeOut();
    // This filter is added to both item queries below, so the item list and the department sums
    // cover the same batch and service types. With an empty orderTime the batch is not narrowed by
    // time. When the order is take-out, every service type is packed.
    QString batch;
    if (!orderTime.isEmpty())
        batch += QStringLiteral("   AND OrderTime = ") + QuotStr(orderTime);
    if (!takeOut)
        batch += QStringLiteral("   AND ServType IN ") + kPackTypes;
    std::vector<OrderItemRow> rows;
    // A query failure is only logged; the list then stays empty and the check below ends the
    // ticket.
    if (!readOrderItems(ctx.db,
                        QStringLiteral(" SELECT * From ORDERI WHERE OrderPID = ") + QuotStr(orderPID) +
                            QStringLiteral("   AND OPDate Is Null   AND Left(ItemName, 1) <> '^'   AND Right(ItemName, 2) <> '..' ") +
                            batch + QStringLiteral(" ORDER BY ListNo"),
                        &rows, &failure))
        ErrLog(proc, failure);
    // Nothing to pack: false, with no notice and no document.
    if (rows.empty())
        return false;

    // Every rule runs from the form's left offset TMXLT to that offset plus page::kRuleWidth.
    const double left = s.TMXLT, right = page::kRuleWidth + s.TMXLT;
    PageDocument doc;
    doc.startDoc();
    doc.leftEdge(left);
    doc.extraSpacing(50);
    doc.lineSpacing(110);
    doc.align(PageDocument::kAlignCenter);
    doc.setX(500);
    doc.fontSize(14);
    doc.text(QStringLiteral("  <打包單>   \r\n"));
    doc.setX(200 + s.TMXLT);
    doc.moveY(100);
    doc.bold(true);
    doc.fontSize(18);
    doc.text((s.chkNoSeqNo == QLatin1String("Y") ? tblName : tblName + QStringLiteral(" - ") + tblSeq) + QStringLiteral("\r\n"));
    doc.setX(50 + s.TMXLT);
    doc.moveY(100);
    doc.bold(false);
    doc.fontSize(12);
    // left(5) keeps the first five characters, so "12:34:56" prints as "12:34".
    doc.text(QStringLiteral("點單時間:") + orderTime.left(5) + QStringLiteral("     客數:") + num(header.CustTotal) +
             QStringLiteral("\r\n"));
    // BillTime wins over Remark; when both are empty the bracketed line is left out.
    const QString note = !header.BillTime.isEmpty() ? header.BillTime : header.Remark;
    if (!note.isEmpty()) {
        doc.moveY(30);
        doc.fontSize(14);
        doc.paragraph(QStringLiteral("  [") + note + u']');
    }
    doc.moveY(50);
    doc.rule(left, right);
    doc.fontSize(12);
    doc.lineSpacing(110);
    doc.extraSpacing(70);
    doc.tableBorder(0);
    // The item rows below reuse this column format, so they line up under this heading.
    doc.table(QStringLiteral("<2700|>900"), QStringLiteral("      品名|數量;"));
    doc.bold(false);
    doc.rule(left, right);
    doc.moveY(100);
    int count = 0;
    double portions = 0, amount = 0;
    for (const OrderItemRow& row : rows) {
        doc.align(PageDocument::kAlignCenter);
        doc.fontSize(14);
        doc.bold(false);
        // count counts every listed row, add-ons included, while portions sums Qty only for rows
        // that are not add-on types; for a dish with Qty 2 and one add-on with Qty 1, count is 2
        // and portions is 2.
        ++count;
        QString name = row.ItemName;
        // S2 and SX are tested first, so they get the dash prefix even if isAddOnType would also
        // accept them.
        if (row.ItemType == QLatin1String("S2") || row.ItemType == QLatin1String("SX"))
            name = QStringLiteral(" -") + name;
        else if (page::isAddOnType(row.ItemType))
            name = QStringLiteral(" (") + name + u')';
        if (!page::isAddOnType(row.ItemType))
            portions += row.Qty;
        if (!row.PriceCap.isEmpty())
            name += u'-' + row.PriceCap;
        const QString remark = packRemark(row);
        if (!remark.isEmpty())
            name += QStringLiteral(" [") + remark + u']';
        doc.table(QStringLiteral("<2700|>900"), name + u'|' + num(row.Qty) + u';');
        // amount adds Amt for every listed row, add-ons included.
        amount += row.Amt;
    }
    doc.rule(left, right);
    // The total appears only when the kp flag chkPrintOrderTotal is set, formatted with the
    // configured amount format.
    if (ctx.kpFlag(QStringLiteral("chkPrintOrderTotal"))) {
        doc.moveY(100);
        doc.fontSize(14);
        doc.bold(true);
        doc.tableBorder(0);
        doc.align(PageDocument::kAlignCenter);
        doc.table(QStringLiteral(">1800|<1600;"),
                  QStringLiteral("點單金額:|") + formatAmount(amount, ctx.config.amtFmt) + QStringLiteral("元;"), true);
    }
    doc.fontSize(14);
    doc.bold(false);
    doc.moveY(150);
    const QString today = ctx.now.date().toString(QStringLiteral("yyyy/MM/dd"));
    // The per-department sums use the same batch filter, but they exclude item types A1, AN, T1
    // and TN rather than using the name filters of the item list, so they need not match the
    // listed quantities.
    if (s.PackSumKPTYPE == QLatin1String("Y")) {
        QString sql = QStringLiteral("SELECT RefKPType, Sum(Qty) as Qty FROM ORDERI WHERE OrderPID = ") + QuotStr(orderPID) +
                      QStringLiteral("   AND OPDate Is Null   AND ItemType NOT IN ('A1', 'AN', 'T1', 'TN') ") + batch +
                      QStringLiteral(" GROUP BY RefKPType ORDER BY RefKPType");
        if (auto sums = ctx.db.query(sql, &failure)) {
            while (sums->next()) {
                const QString code = sums->text(0);
                QString dscp;
                // A code with no KPTYPE description prints as "部門" followed by the code.
                if (!getCodeDscp(ctx.db, QStringLiteral("KPTYPE"), code, &dscp))
                    dscp = QStringLiteral("部門") + code;
                doc.paragraph(QStringLiteral("  ") + dscp + QStringLiteral(" : ") + num(sums->value(1).toDouble()) + QStringLiteral("份"));
            }
        } else {
            // When the query fails, only the date paragraph follows.
            ErrLog(proc, failure);
        }
        doc.paragraph(today);
    } else {
        // For example, count 3 and portions 4 print the date followed by " <共3項, 4份> ".
        doc.text(today + QStringLiteral(" <共") + QString::number(count) + QStringLiteral("項, ") + num(portions) +
                 QStringLiteral("份> \r\n"));
    }
    QString packAddr;
    // The parameter is read for every ticket and compared after toUpper, so "y" also enables the
    // customer block.
    getParamValue(ctx.db, QStringLiteral("PrintPackAddr"), &packAddr);
    if (packAddr.toUpper() == QLatin1String("Y") && isDeliveryOrder(header)) {
        CustomerInfo customer;
        // A failed lookup is logged, but the four customer lines are still printed with whatever
        // values the lookup left in customer.
        if (!lookupDeliveryCustomer(ctx.db, header, &customer, &failure))
            ErrLog(proc, failure);
        doc.paragraph(QStringLiteral("客戶：") + customer.name);
        doc.paragraph(QStringLiteral("電話：") + customer.phone);
        doc.paragraph(QStringLiteral("地址：") + customer.addr1 + u' ' + customer.addr2);
        doc.paragraph(QStringLiteral("備註：") + customer.remark);
    }
    doc.fontSize(11);
    // Each form remark gets its own size-11 paragraph and is skipped when empty.
    if (!s.PrintPackRemark1.isEmpty())
        doc.paragraph(u' ' + s.PrintPackRemark1);
    if (!s.PrintPackRemark2.isEmpty())
        doc.paragraph(u' ' + s.PrintPackRemark2);
    doc.endDoc();
    *document = std::move(doc);
    return true;
}

// The build cannot fail, so this always returns true once the job is handed to ctx.tickets for the
// printer named by the ToGoPrinter key.
bool printToGoTicket(PrintContext& ctx, const QString& tblName, const QString& tblSeq, const QString& orderTime) {
    ctx.tickets.deliver(PageJob{ctx.kp(QStringLiteral("ToGoPrinter")), page::kReceiptFont,
                                buildToGoTicket(ctx, ctx.forms.receipt(ctx), tblName, tblSeq, orderTime), std::nullopt});
    return true;
}

bool printPackTicket(PrintContext& ctx, const QString& tblName, const QString& tblSeq, const QString& orderTime) {
    PageDocument doc;
    // Nothing is delivered when the build fails, and its false passes straight through.
    if (!buildPackTicket(ctx, ctx.forms.receipt(ctx), tblName, tblSeq, orderTime, &doc))
        return false;
    ctx.tickets.deliver(PageJob{ctx.kp(QStringLiteral("PackPrinter")), page::kReceiptFont, std::move(doc), std::nullopt});
    return true;
}

}  // namespace tcpsrv
