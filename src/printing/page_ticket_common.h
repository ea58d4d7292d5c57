#pragma once
#include <QString>
#include <optional>
#include <vector>
#include "printing/page_document.h"
#include "printing/print_context.h"
#include "printing/ticket_rows.h"
#include "printing/ticket_sink.h"

namespace tcpsrv {

struct SlipFormSettings;

// Shared pieces of the page-printed tickets.
namespace page {

// Load fonts of the two print forms.
inline const QString kReceiptFont = QStringLiteral("細明體");
inline const QString kSlipFont = QStringLiteral("Arial");
// The slip printers' device fonts: red and black print.
inline const QString kRedFont = QStringLiteral("8 cpi (RED)");
inline const QString kBlackFont = QStringLiteral("8 cpi");
// The kitchen font size of the standard and "KPAlertQty" station slip rows (a value the
// slip form never receives; 12 points fills the 3000-twip name column well).
inline constexpr double kKitchenFontSize = 12;
// The rule width of both forms.
inline constexpr double kRuleWidth = 3680;

// A PriceCap of "例" or "小" after a name ending in ")" is not printed.
QString shownPriceCap(const OrderItemRow& row);
// Add-on item types: "A1", "T1", "AN", "TN".
bool isAddOnType(const QString& itemType);
// Number text as the tickets print it ("2", "1.5").
QString num(double value);

// The heading of an item table between two rules from `left` to `right`: the name and
// quantity columns, and the amount column of `amountFormat` unless `noAmount`.
void itemTableHeading(PageDocument& doc, double left, double right, bool noAmount, const QString& amountFormat);

// Hands finished documents for `printer` to the ticket sink, in order.
// With `mark`, every document carries it and the last one writes the slip.
void deliverDocuments(PrintContext& ctx, const QString& printer, const QString& baseFont,
                      std::vector<PageDocument> documents, const std::optional<SlipMark>& mark = std::nullopt);

}  // namespace page

// One station call of the slip form (a station slip and its item slips): the values the
// slip layouts share, and the documents they produce in printing order.
struct SlipLayout {
    const SlipFormSettings& settings;
    QString printer;
    QString orderRemark;   // with the merged tables appended
    QString areaRemark;
    QString department;
    QString curOpDate;     // the business date on every slip
    QString printTime;     // "hh:mm:ss"
    QString programName;   // the document name once a slip has printed
    bool bellDone = false; // the bell flag: true when the buzzer must not sound (any more)
    std::vector<PageDocument> documents;

    // Writes the buzzer command when the bell flag allows it, then sets the flag.
    void buzzer(PageDocument& doc);
    // Sounds the buzzer, ends the slip, gives the document name back and keeps the slip.
    void finish(PageDocument& doc);
};

// The three item slip layouts. Each lays out the item at `rows[index]` as one document;
// the short and long slips may take the add-on rows that follow it, leaving `index` on the
// last row they consumed.
void layoutShortItemSlip(SlipLayout& run, const std::vector<OrderItemRow>& rows, size_t& index, const QString& slipNo,
                         int split, double custTotal, const QString& department);
void layoutRedItemSlip(SlipLayout& run, const std::vector<OrderItemRow>& rows, size_t& index, const QString& slipNo,
                       int split, double custTotal, const QString& department);
void layoutLongItemSlip(SlipLayout& run, const std::vector<OrderItemRow>& rows, size_t& index, const QString& slipNo,
                        int ordinal, int total, const QString& servID);

}  // namespace tcpsrv
