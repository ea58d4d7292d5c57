// The kitchen item slips of the slip form: one document per item (or per portion).
#include "printing/page_ticket_common.h"
#include "printing/print_settings.h"
#include "printing/raw_text.h"

namespace tcpsrv {

using page::num;

namespace {

// The item table format shared by the short, red and long slips; each passes it unchanged to
// doc.table with the one-row body built for that slip.
const QString kArial = QStringLiteral("Arial");
const QString kItemFormat = QStringLiteral("<2800|^850;");

// Document name of the short and red slips, built from the run's printer, the department, the
// row's OrderPID and the slip number; the long slip names itself differently.
QString slipDocName(const SlipLayout& run, const QString& kpName, const OrderItemRow& row, const QString& sno) {
    return QStringLiteral("[出單機_") + run.printer + QStringLiteral("][部門_") + kpName + QStringLiteral("][桌次_") +
           row.OrderPID + QStringLiteral("] 菜條號: ") + sno;
}

// With chkNoSeqNo "Y" a slip is keyed by the table name instead of the order PID, the same choice
// the kitchen list makes for its title.
QString slipKey(const SlipLayout& run, const OrderItemRow& row) {
    return run.settings.chkNoSeqNo == QLatin1String("Y") ? row.TblName : row.OrderPID;
}

// An empty remark adds nothing; otherwise it becomes " <remark>" with its own leading space, so
// callers append it straight after the name.
QString remarkText(const OrderItemRow& row) {
    return row.Remark.isEmpty() ? QString() : QStringLiteral(" <") + row.Remark + QStringLiteral(">");
}

// Item name with its price caption, market price and (unless `noComplimentary`) the
// complimentary mark.
QString slipItemName(const OrderItemRow& row, bool complimentary) {
    // A price caption is appended after a dash, and the "時價" caption also shows the row price in
    // parentheses: name "Fish", cap "時價", price 880 gives "Fish-時價(880)".
    const QString cap = page::shownPriceCap(row);
    QString name = row.ItemName;
    if (!cap.isEmpty())
        name += u'-' + cap;
    if (cap == QStringLiteral("時價"))
        name += u'(' + num(row.Price) + u')';
    // The complimentary mark needs DelMark "F" in either case and an amount of exactly zero; the
    // long slip passes false and never shows it.
    if (complimentary && row.DelMark.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0 && row.Amt == 0)
        name += QStringLiteral("[招待]");
    return name;
}

// The item row of the short and red slips: returned, rush or ordered.
QString slipItemRow(const OrderItemRow& row, int split) {
    // The sign of Qty picks the row. Negative is a return that shows the positive count ("[退]Soup
    // 2份" for Qty -2). Zero is a rush row. Positive is an order whose quantity column shows 1 when
    // the slip is one portion of a split.
    const QString name = slipItemName(row, true);
    if (row.Qty < 0)
        return QStringLiteral("[退]") + name + u' ' + num(-row.Qty) + QStringLiteral("份") + remarkText(row) +
               QStringLiteral("|[退];");
    if (row.Qty == 0)
        return QStringLiteral("[快]") + name + remarkText(row) + QStringLiteral("|快上;");
    return name + remarkText(row) + u'|' + (split > 0 ? QStringLiteral("1") : num(row.Qty)) + u';';
}

// Folds the add-on rows after the item into "/name*qty-remark...".
QString takeAddOns(const std::vector<OrderItemRow>& rows, size_t& index) {
    // Moves `index` forward past every add-on row that directly follows the item, so the caller's
    // loop resumes after them. It stops at the first other row or the end: rows item, "Egg" ×2
    // with remark "soft", then "Rice" ×1 give "/Egg*2-soft/Rice" and move index by two.
    QString text;
    while (index + 1 < rows.size() && page::isAddOnType(rows[index + 1].ItemType)) {
        const OrderItemRow& addOn = rows[++index];
        text += u'/' + addOn.ItemName;
        if (addOn.Qty > 1)
            text += u'*' + num(addOn.Qty);
        if (!addOn.Remark.isEmpty())
            text += u'-' + addOn.Remark;
    }
    return text;
}

}  // namespace

// Lays out one slip for rows[index] and may advance index past its add-ons. With chkPrintKPItemRED
// "Y" the slip opens with a "<RED>" paragraph in the red device font. Otherwise it starts at the
// configured top margin.
void layoutShortItemSlip(SlipLayout& run, const std::vector<OrderItemRow>& rows, size_t& index, const QString& slipNo,
                         int split, double custTotal, const QString& department) {
    const SlipFormSettings& s = run.settings;
    const OrderItemRow& row = rows[index];
    const bool itemRed = s.chkPrintKPItemRED == QLatin1String("Y");
    PageDocument doc;
    doc.docName(slipDocName(run, department, row, slipNo));
    doc.startDoc();
    doc.spacing(30);
    doc.lineSpacing(110);
    if (itemRed) {
        doc.align(PageDocument::kAlignLeft);
        doc.bold(false);
        doc.fontName(page::kRedFont);
        doc.fontSize(7);
        doc.paragraph(QStringLiteral("<RED>"));
        doc.fontName(kArial);
        doc.fontSize(16);
        doc.setX(0);
    } else {
        doc.fontName(kArial);
        doc.align(PageDocument::kAlignLeft);
        doc.bold(false);
        doc.fontSize(16);
        doc.setX(0);
        doc.setY(s.lblSlipTopMargin);
    }
    const QString key = slipKey(run, row);
    // Split slips number the portion after the slip number: department "Hot", slip "0012", split
    // 2, key "A5" give "Hot-0012-2  A5"; unsplit slips put the table label before the key.
    if (split > 0)
        doc.text(department + u'-' + slipNo + u'-' + QString::number(split) + QStringLiteral("  ") + key);
    else
        doc.text(department + u'-' + slipNo + u' ' + s.tableLabel + u' ' + key);
    doc.bold(false);
    doc.align(PageDocument::kAlignCenter);
    doc.setX(0);
    // The heading was written with text, not paragraph, so Y is still at its top; moving 420 twips
    // clears the 16-point heading.
    doc.moveY(420);
    // Returned and rush rows on a slip that is not already red switch to the red device font. It
    // stays in force through the order line and the item table until the footer sets Arial again.
    if (row.Qty <= 0 && !itemRed)
        doc.fontName(page::kRedFont);
    // With chkKPortItemTime the line shows the order time as its first five characters and the
    // guest count only when positive. Otherwise it shows the ordering user padded by padToBytes to
    // 20, then the print time.
    if (s.chkKPortItemTime == QLatin1String("Y")) {
        doc.fontSize(14);
        QString line = QStringLiteral("點單: ") + row.OrderTime.left(5);
        if (custTotal > 0)
            line += QStringLiteral("           客數: ") + num(custTotal);
        doc.text(line + QStringLiteral("\r\n"));
    } else {
        doc.fontSize(9);
        doc.text(padToBytes(QStringLiteral(" 點單: ") + row.OrderUserID, 20) + QStringLiteral("印單時間:") +
                 run.printTime + QStringLiteral("\r\n"));
    }
    if (s.chkPrintKPremark == QLatin1String("Y") && !run.orderRemark.isEmpty()) {
        doc.fontSize(10);
        doc.moveY(30);
        doc.paragraph(QStringLiteral("   [") + run.orderRemark + u']');
    }
    // On a red slip an ordered row turns back to black. A mark in the black device font changes
    // the colour of the following plain text without moving Y; returned and rush rows stay red.
    if (itemRed && row.Qty > 0) {
        doc.fontName(page::kBlackFont);
        doc.fontSize(8);
        doc.markLine();  // back to black print, without moving
        doc.fontName(kArial);
    }
    doc.moveY(20);
    doc.bold(true);
    doc.fontSize(s.KPItemFontSize);
    doc.align(PageDocument::kAlignCenter);
    doc.tableBorder(3);
    doc.spacing(30);
    doc.lineSpacing(110);
    doc.table(kItemFormat, slipItemRow(row, split));
    // Add-ons are folded into a second table only for nonzero, unsplit rows that are not add-ons
    // themselves. Its body starts with an empty first cell, so the folded text sits in the
    // 3500-twip column.
    if (row.Qty != 0 && split == 0 && !page::isAddOnType(row.ItemType)) {
        const QString addOns = takeAddOns(rows, index);
        if (!addOns.isEmpty())
            doc.table(QStringLiteral("150|3500;"), u'|' + addOns + u';');
    }
    doc.fontName(kArial);
    doc.bold(false);
    // minY only moves Y down, so a short slip is padded to KPSlipMinLen while a longer one is left
    // as it is.
    if (s.KPSlipMinLen > 0)
        doc.minY(s.KPSlipMinLen);
    doc.fontSize(10);
    if (s.chkKPortItemTime == QLatin1String("Y"))
        doc.text(QStringLiteral(" (") + run.curOpDate + QStringLiteral(")  [人員: ") + row.OrderUserID + u']');
    else
        doc.text(QStringLiteral(" (") + run.curOpDate + QStringLiteral(")  [客數: ") + num(custTotal) + u']');
    if (s.KPAddTblName == QLatin1String("Y")) {
        doc.fontSize(16);
        doc.bold(true);
        doc.paragraph(QString());
        doc.moveY(300);
        doc.paragraph(row.TblName);
    }
    run.finish(doc);
}

// The red slip sets the red device font once and never changes it, so every line, the item table
// included, is in that font. Its sizes are fixed at 17 and 18 rather than KPItemFontSize.
void layoutRedItemSlip(SlipLayout& run, const std::vector<OrderItemRow>& rows, size_t& index, const QString& slipNo,
                       int split, double custTotal, const QString& department) {
    const SlipFormSettings& s = run.settings;
    const OrderItemRow& row = rows[index];
    PageDocument doc;
    doc.docName(slipDocName(run, department, row, slipNo));
    doc.startDoc();
    doc.spacing(30);
    doc.lineSpacing(110);
    doc.align(PageDocument::kAlignLeft);
    doc.bold(false);
    doc.fontName(page::kRedFont);
    doc.fontSize(9);
    doc.paragraph(QStringLiteral("<RED>"));
    doc.fontSize(17);
    doc.setX(0);
    const QString key = slipKey(run, row);
    const QString heading = split > 0
        ? department + u'-' + slipNo + u'-' + QString::number(split) + QStringLiteral("  ") + key
        : department + u'-' + slipNo + QStringLiteral("  ") + key;
    doc.text(heading);
    doc.bold(false);
    doc.align(PageDocument::kAlignCenter);
    doc.setX(0);
    doc.moveY(420);
    doc.fontSize(9);
    doc.text(padToBytes(QStringLiteral(" 點單: ") + row.OrderUserID, 20) + QStringLiteral("印單時間:") +
             run.printTime + QStringLiteral("\r\n"));
    if (s.chkPrintKPremark == QLatin1String("Y") && !run.orderRemark.isEmpty()) {
        doc.fontSize(10);
        doc.moveY(30);
        doc.paragraph(QStringLiteral("   [") + run.orderRemark + u']');
    }
    doc.moveY(20);
    doc.bold(true);
    doc.fontSize(18);
    doc.align(PageDocument::kAlignCenter);
    doc.tableBorder(3);
    doc.spacing(30);
    doc.lineSpacing(110);
    doc.table(kItemFormat, slipItemRow(row, split));
    // Unlike the short slip, add-ons are folded only for positive quantities, so a returned row
    // leaves its add-on rows to the caller.
    if (split == 0 && row.Qty > 0 && !page::isAddOnType(row.ItemType)) {
        const QString addOns = takeAddOns(rows, index);
        if (!addOns.isEmpty())
            doc.table(QStringLiteral("150|3500;"), u'|' + addOns + u';');
    }
    doc.bold(false);
    doc.fontSize(10);
    doc.moveY(50);
    doc.paragraph(QStringLiteral("  <") + run.curOpDate + QStringLiteral(">  [客數: ") + num(custTotal) + u']');
    if (s.KPAddTblName == QLatin1String("Y")) {
        doc.fontSize(16);
        doc.bold(true);
        doc.paragraph(QString());
        doc.moveY(300);
        // The bottom line repeats the full heading rather than the table name.
        doc.paragraph(heading);
    }
    run.finish(doc);
}

// The long slip numbers the item as `ordinal` of `total` and names the server. It takes its
// document name from the slip number only.
void layoutLongItemSlip(SlipLayout& run, const std::vector<OrderItemRow>& rows, size_t& index, const QString& slipNo,
                        int ordinal, int total, const QString& servID) {
    const SlipFormSettings& s = run.settings;
    const OrderItemRow& row = rows[index];
    PageDocument doc;
    doc.docName(QStringLiteral(".出菜條號: ") + slipNo);
    doc.startDoc();
    doc.spacing(50);
    doc.lineSpacing(110);
    doc.align(PageDocument::kAlignLeft);
    doc.bold(true);
    doc.fontSize(16);
    doc.setX(300);
    doc.text(slipNo + QStringLiteral("  桌號: ") + row.OrderPID + QStringLiteral("\r\n"));
    doc.bold(false);
    doc.fontSize(10);
    doc.align(PageDocument::kAlignCenter);
    doc.text(QStringLiteral(" 點單時間:") + row.OrderTime.left(5) + QStringLiteral("    印單時間:") + run.printTime +
             QStringLiteral("\r\n"));
    doc.moveY(50);
    // The red device font set here for returned or rush rows covers only the server and ordinal
    // lines; the item table switches to Arial.
    if (row.Qty <= 0)
        doc.fontName(page::kRedFont);
    doc.text(QStringLiteral(" 服務員: ") + servID + QStringLiteral("\r\n"));
    doc.moveY(50);
    doc.bold(true);
    doc.fontSize(14);
    doc.text(QStringLiteral("  第") + QString::number(ordinal) + QStringLiteral("項\r\n"));
    doc.moveY(20);
    doc.fontName(kArial);
    doc.bold(true);
    doc.fontSize(s.KPItemFontSize);
    doc.align(PageDocument::kAlignCenter);
    doc.tableBorder(3);
    doc.spacing(50);
    doc.lineSpacing(110);
    const QString name = slipItemName(row, false);
    QString body;
    // A rush needs both Qty and Amt to be zero; a zero-quantity row with an amount falls to the
    // last branch and shows 0. Returned rows omit the remark. KPAlertQty marks quantities over
    // one, so Qty 3 gives "name(*)|3;".
    if (row.Qty == 0 && row.Amt == 0)
        body = QStringLiteral("[快]") + name + remarkText(row) + QStringLiteral("|快上;");
    else if (row.Qty < 0)
        body = QStringLiteral("[退]") + name + u' ' + num(-row.Qty) + QStringLiteral("份|[退];");
    else if (s.KPAlertQty == QLatin1String("Y") && row.Qty > 1)
        body = name + remarkText(row) + QStringLiteral("(*)|") + num(row.Qty) + u';';
    else
        body = name + remarkText(row) + u'|' + num(row.Qty) + u';';
    doc.table(kItemFormat, body);
    // Only set mains (S1, SN) list the following add-on rows here, each as an indented "-(name)"
    // line, and advance index past them. Other item types leave those rows to the caller.
    if (row.ItemType == QLatin1String("S1") || row.ItemType == QLatin1String("SN")) {
        while (index + 1 < rows.size() && page::isAddOnType(rows[index + 1].ItemType))
            doc.text(QStringLiteral("    -(") + rows[++index].ItemName + QStringLiteral(")\r\n"));
    }
    doc.moveY(50);
    doc.fontSize(12);
    if (s.KPSlipMinLen > 0)
        doc.minY(s.KPSlipMinLen);
    doc.text(QStringLiteral("  <") + run.curOpDate + QStringLiteral("> 共") + QString::number(total) +
             QStringLiteral("項"));
    if (s.KPAddTblName == QLatin1String("Y")) {
        doc.fontSize(14);
        doc.bold(true);
        doc.paragraph(QString());
        doc.paragraph(row.TblName);
    }
    run.finish(doc);
}

}  // namespace tcpsrv
