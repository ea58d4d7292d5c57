// The kitchen station slip of the slip form: heading, order values and the item rows.
#include "printing/page_station_slip.h"

#include "printing/print_settings.h"
#include "printing/print_values.h"
#include "printing/raw_text.h"

namespace tcpsrv {

using page::num;

namespace {

const QString kArial = QStringLiteral("Arial");

// One layout pass of a station slip. itemCount_ accumulates across itemRow calls, so each slip
// needs a fresh object, which layoutStationSlip creates.
class StationSlip {
public:
    StationSlip(SlipLayout& run, const StationSlipValues& v) : run_(run), s_(run.settings), v_(v) {}
    int layout();

private:
    void itemRow(PageDocument& doc, size_t& i, const QString& rowFormat);

    SlipLayout& run_;
    const SlipFormSettings& s_;
    const StationSlipValues& v_;
    int itemCount_ = 0;
};

int StationSlip::layout() {
    PageDocument doc;
    // The working document name combines the printer, department, table OrderPID and four-digit
    // slip number. finish() later replaces it with programName.
    doc.docName(QStringLiteral("[出單機_") + v_.call.printer + QStringLiteral("][部門_") + run_.department +
                QStringLiteral("][桌次_") + v_.header.OrderPID + QStringLiteral("] 總單號:") + format0000(v_.slipNo));
    doc.startDoc();
    const bool headingRed = v_.headingRed;
    // Seats print only when chkPrintKPortCust is "Y". Otherwise the text stays empty even when
    // there are guests.
    const QString seats = s_.chkPrintKPortCust == QLatin1String("Y") ? num(v_.header.CustTotal) + QStringLiteral("位") : QString();
    doc.lineSpacing(110);
    doc.align(PageDocument::kAlignCenter);
    const QString heading = v_.call.printer + QStringLiteral("     ") + v_.title + QStringLiteral("\r\n");
    if (headingRed) {
        // The heading's printer line is marked red, then black again; neither mark moves.
        doc.fontName(page::kRedFont);
        doc.fontSize(8);
        doc.markLine();
        doc.fontName(kArial);
        doc.fontSize(13);
        doc.text(heading);
        doc.fontName(page::kBlackFont);
        doc.fontSize(8);
        doc.markLine();
    } else {
        // In the non-red heading, a red "<RED>" tag line precedes the heading for a "RED" area
        // remark, or for take-away orders when KPTakeOutRED is "Y".
        if (run_.areaRemark == QLatin1String("RED") || (v_.takeAway && s_.KPTakeOutRED == QLatin1String("Y"))) {
            doc.bold(false);
            doc.fontName(page::kRedFont);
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
    // Three table lines are possible. With chkNoSeqNo "Y", the line shows the table name and seats
    // when there are guests. Otherwise it shows OrderPID with seats when CustTotal > 0, or an
    // indented OrderPID alone.
    if (s_.chkNoSeqNo == QLatin1String("Y"))
        doc.text(QStringLiteral(" 桌: ") + v_.header.TblName +
                 (v_.header.CustTotal > 0 ? QStringLiteral("  ") + seats : QString()) + QStringLiteral("\r\n"));
    else if (v_.header.CustTotal > 0)
        doc.text(u' ' + v_.header.OrderPID + QStringLiteral("  ") + seats + QStringLiteral("\r\n"));
    else
        doc.text(QStringLiteral("    ") + v_.header.OrderPID + QStringLiteral("\r\n"));
    // From here on, the configured line spacing replaces the 110 used for the heading.
    doc.lineSpacing(s_.KPortLP);
    if (s_.chkPrintKPremark == QLatin1String("Y") && !run_.orderRemark.isEmpty()) {
        doc.fontSize(13);
        doc.moveY(30);
        doc.paragraph(QStringLiteral("   [") + run_.orderRemark + u']');
    }
    doc.fontSize(10);
    doc.bold(false);
    doc.moveY(30);
    // The order user is padded to 16 bytes so the time starts in a fixed column. The time shows
    // the last five characters of the business date and the first five of the order time.
    doc.paragraph(padToBytes(QStringLiteral("點單: ") + v_.orderUser, 16) + QStringLiteral("時間: ") +
                  run_.curOpDate.right(5) + QStringLiteral("  ") + v_.call.orderTime.left(5));
    doc.rule(0, page::kRuleWidth);
    doc.fontName(kArial);
    doc.tableBorder(0);
    QString rowFormat, captionFormat, captions;
    double rowSize = page::kKitchenFontSize, captionSize = 8;
    // The ORDER form adds an amount column and uses 13-point rows. KPAlertQty puts the quantity
    // first, and the default puts the name first. Both of those keep kKitchenFontSize and 8-point
    // captions.
    if (s_.KPortFORM == QLatin1String("ORDER")) {
        captionSize = 11;
        captionFormat = QStringLiteral("<2150|^650|>850");
        captions = QStringLiteral("      品名|數量|金額;");
        rowFormat = QStringLiteral("2170|^570|^910");
        rowSize = 13;
    } else if (s_.KPortFORM == QLatin1String("KPAlertQty")) {
        captionFormat = QStringLiteral("<650|<3000");
        captions = QStringLiteral("數量|        品名;");
        rowFormat = QStringLiteral("<650|<3000");
    } else {
        captionFormat = QStringLiteral("<3000|<650");
        captions = QStringLiteral("        品名|數量;");
        rowFormat = QStringLiteral("<3000|<650");
    }
    doc.fontSize(captionSize);
    doc.table(captionFormat, captions);
    doc.rule(0, page::kRuleWidth);
    doc.moveY(50);
    // A page started because the slip is longer than the paper repeats the heading.
    PageDocument head;
    head.setY(100);
    head.align(PageDocument::kAlignCenter);
    head.fontName(kArial);
    head.fontSize(13);
    head.bold(false);
    head.paragraph(v_.title + QStringLiteral("  ") + v_.call.orderPID + QStringLiteral(" (續)"));
    head.rule(0, page::kRuleWidth);
    head.tableBorder(0);
    head.fontSize(captionSize);
    head.table(captionFormat, captions);
    head.rule(0, page::kRuleWidth);
    head.moveY(50);
    // The head is handed over before any item row is laid out, so every overflow page the rows
    // cause repeats these captions.
    doc.pageHead(std::move(head));
    doc.fontSize(rowSize);
    doc.tableBorder(0);
    doc.align(PageDocument::kAlignCenter);
    doc.bold(false);

    // i is passed by reference because itemRow may consume the add-on rows after an item; the
    // loop's ++i then steps past the last one consumed.
    for (size_t i = 0; i < v_.rows.size(); ++i)
        itemRow(doc, i, rowFormat);

    doc.rule(0, page::kRuleWidth);
    doc.moveY(100);
    doc.lineSpacing(120);
    doc.fontName(QStringLiteral("細明體"));
    doc.fontSize(12);
    doc.align(PageDocument::kAlignCenter);
    // The count is padded to 12 bytes, and the guest count is right-aligned in 12 bytes; it is
    // blank when CustTotal is zero.
    doc.paragraph(padToBytes(QStringLiteral("[共") + QString::number(itemCount_) + QStringLiteral("項]"), 12) +
                  padLeftToBytes(v_.header.CustTotal > 0 ? QStringLiteral("人數: ") + num(v_.header.CustTotal) : QString(), 12));
    run_.finish(doc);
    // The count is read after finish(), and it can be lowered by return rows in itemRow.
    return itemCount_;
}

void StationSlip::itemRow(PageDocument& doc, size_t& i, const QString& rowFormat) {
    const std::vector<OrderItemRow>& rows = v_.rows;
    const OrderItemRow& row = rows[i];
    // After a red mark line the rows return to the kitchen font size, in every layout.
    const auto backToRowFont = [&] {
        doc.fontName(kArial);
        doc.fontSize(page::kKitchenFontSize);
    };
    // A "---" row forces a page break with a continuation heading. It is neither counted nor
    // printed as an item, and it is tested before the '^' skip.
    if (row.ItemName == QLatin1String("---")) {
        doc.rule(0, page::kRuleWidth);
        doc.paragraph(QStringLiteral("      (續次頁)"));
        doc.newPage();
        doc.paragraph(v_.title + QStringLiteral("  ") + v_.call.orderPID + QStringLiteral(" (續)"));
        doc.rule(0, page::kRuleWidth);
        doc.moveY(50);
        return;
    }
    if (row.Remark.startsWith(u'^') && !s_.KPFire.isEmpty())
        return;
    // A "------" row is a spaced separator rule, also uncounted.
    if (row.ItemName == QLatin1String("------")) {
        doc.moveY(100);
        doc.rule(0, page::kRuleWidth);
        doc.moveY(200);
        return;
    }
    const QString cap = page::shownPriceCap(row);
    const QString& type = row.ItemType;
    QString name = row.ItemName;
    // Set parts are indented with " -", and add-ons are wrapped in " -(...)".
    if (type == QLatin1String("S2") || type == QLatin1String("S3") || type == QLatin1String("SX"))
        name = QStringLiteral(" -") + row.ItemName;
    else if (page::isAddOnType(type))
        name = QStringLiteral(" -(") + row.ItemName + u')';
    if (!page::isAddOnType(type))
        ++itemCount_;
    const bool alertForm = s_.KPortFORM == QLatin1String("KPAlertQty");
    bool red = false;
    if (!cap.isEmpty()) {
        // KPAlertQty puts the cap first, as "cap*name"; the other forms append it. For example,
        // "炒飯" with cap "時價" and price 120 gives "炒飯-時價(120)".
        name = alertForm ? cap + u'*' + name : name + u'-' + cap;
        if (cap == QStringLiteral("時價")) {
            name += u'(' + num(row.Price) + u')';
        } else if (cap == QStringLiteral("[換]") && s_.KPChangeItemRed == QLatin1String("Y")) {
            doc.fontName(page::kRedFont);
            doc.fontSize(12);
            doc.text(QStringLiteral("  ..<<換菜>>.. \r\n"));
            doc.markLine();
            backToRowFont();
            red = true;
        }
    }
    // A zero amount with a nonzero price appends "[招]".
    if (row.Amt == 0 && row.Price != 0)
        name += QStringLiteral("[招]");
    QString body;
    if (row.Qty > 0) {
        // A name ending in "!R" turns the row red; the suffix itself stays in the printed name.
        if (row.ItemName.endsWith(QStringLiteral("!R"))) {
            doc.fontName(page::kRedFont);
            doc.fontSize(12);
            doc.markLine();
            backToRowFont();
            red = true;
        }
        body = (row.Remark.isEmpty() ? name : name + QStringLiteral(" -[") + row.Remark + u']') + u'|' + num(row.Qty);
    } else {
        // A non-positive quantity takes one off the count and prints a red notice line. Qty -2
        // gives "... 退2份|退".
        --itemCount_;
        doc.fontName(page::kRedFont);
        doc.fontSize(12);
        doc.text(QStringLiteral("  ..<<通知>>.. \r\n"));
        doc.markLine();
        red = true;
        body = name + (row.Remark.isEmpty() ? QString() : u'<' + row.Remark + u'>') + QStringLiteral(" 退") +
               num(-row.Qty) + QStringLiteral("份|退");
        backToRowFont();
    }
    // A rush row (quantity and amount both zero) has already passed the return branch: the count
    // was lowered and the notice printed. Only its body is replaced here.
    const bool rush = row.Qty == 0 && row.Amt == 0;
    if (rush)
        body = name + u' ' + num(row.Qty) + QStringLiteral("份|快");
    // ORDER appends the amount column, and KPAlertQty rebuilds the whole body with the quantity
    // first. The default form only ends the row.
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
    // Any red row is followed by a black mark, so the next row prints black.
    if (red) {
        doc.fontName(page::kBlackFont);
        doc.fontSize(12);
        doc.markLine();
        backToRowFont();
    }
    QString folded;
    // Following add-on rows fold into one line and advance i. For example, "加蛋" qty 2 and "辣" with
    // remark "少" give "加蛋*2 辣-少 ".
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

}  // namespace

int layoutStationSlip(SlipLayout& run, const StationSlipValues& slip) { return StationSlip(run, slip).layout(); }

}  // namespace tcpsrv
