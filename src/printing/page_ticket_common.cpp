/*
 * Helpers shared by the page-printed tickets, plus the end of each slip kept in a SlipLayout.
 * Slips call finish(), which sounds the buzzer once per layout run, ends the document and stores
 * it. deliverDocuments later hands the stored documents to the ticket sink in order.
 */
#include "printing/page_ticket_common.h"

#include "printing/print_values.h"
#include "printing/ticket_sink.h"

namespace tcpsrv {

namespace page {

QString shownPriceCap(const OrderItemRow& row) {
    // For example, "牛肉麵(大)" with PriceCap "小" prints no cap. The same cap after a name not ending
    // in ")" is kept.
    if (row.ItemName.endsWith(u')') && (row.PriceCap == QStringLiteral("例") || row.PriceCap == QStringLiteral("小")))
        return QString();
    return row.PriceCap;
}

bool isAddOnType(const QString& itemType) {
    return itemType == QLatin1String("A1") || itemType == QLatin1String("T1") || itemType == QLatin1String("AN") ||
           itemType == QLatin1String("TN");
}

QString num(double value) { return plainNumber(value); }

void itemTableHeading(PageDocument& doc, double left, double right, bool noAmount, const QString& amountFormat) {
    doc.rule(left, right);
    doc.bold(false);
    doc.tableBorder(0);
    if (noAmount)
        doc.table(QStringLiteral("<2650|>900"), QStringLiteral("      品名|數量;"));
    else
        doc.table(amountFormat, QStringLiteral("      品名|數量|金額;"));
    doc.bold(false);
    doc.rule(left, right);
    doc.moveY(100);
}

void deliverDocuments(PrintContext& ctx, const QString& printer, const QString& baseFont,
                      std::vector<PageDocument> documents, const std::optional<SlipMark>& mark) {
    for (size_t i = 0; i < documents.size(); ++i) {
        std::optional<SlipMark> docMark = mark;
        // Each document gets its own copy of the mark. For three documents, only the third has
        // `last` set.
        if (docMark) docMark->last = i + 1 == documents.size();
        ctx.tickets.deliver(PageJob{printer, baseFont, std::move(documents[i]), docMark});
    }
}

}  // namespace page

void SlipLayout::buzzer(PageDocument& doc) {
    // bellDone is never reset here, so only the first slip finished in a run gets the "C" command
    // in the "control" font.
    if (bellDone)
        return;
    doc.fontName(QStringLiteral("control"));
    doc.text(QStringLiteral("C"));
    bellDone = true;
}

void SlipLayout::finish(PageDocument& doc) {
    buzzer(doc);
    doc.endDoc();
    // The name is replaced only after endDoc, so the slip's descriptive name is in effect while
    // the document is being ended.
    doc.docName(programName);
    documents.push_back(std::move(doc));
}

}  // namespace tcpsrv
