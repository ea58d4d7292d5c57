#pragma once
#include <QString>
#include <vector>
#include "printing/page_document.h"
#include "printing/print_context.h"
#include "printing/ticket_rows.h"

namespace tcpsrv {

struct SlipFormSettings;

// Shared pieces of the page-printed tickets.
namespace page {

// Load fonts of the two print forms.
inline const QString kReceiptFont = QStringLiteral("細明體");
inline const QString kSlipFont = QStringLiteral("Arial");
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
// The executable name the slips give back to the document name after printing.
QString executableName();
// The settings store's "Y" test for a KP setting read at the moment of use.
bool kpFlag(const QString& key);

// Hands finished documents to the printer's serial lane.
void enqueueDocuments(const QString& printer, const QString& baseFont, std::vector<PageDocument> documents);

}  // namespace page

// One station call of the slip form (a station slip and its item slips): the values the
// slip layouts share, and the documents they produce in printing order.
struct SlipRun {
    PrintContext& ctx;
    const SlipFormSettings& settings;
    QString printer;
    QString orderRemark;   // with the merged tables appended
    QString areaRemark;
    QString department;
    bool bellDone = false; // the bell flag: true when the buzzer must not sound (any more)
    std::vector<PageDocument> documents;

    // Writes the buzzer command when the bell flag allows it, then sets the flag.
    void buzzer(PageDocument& doc);
};

// The three item slip layouts. Each lays out the item at `rows[index]` as one document;
// the short and long slips may take the add-on rows that follow it, leaving `index` on the
// last row they consumed.
void PrintKPortShortSize(SlipRun& run, const std::vector<OrderItemRow>& rows, size_t& index,
                         const QString& pvPrintSNo, int pvSplitCount, double pvCustTotal, const QString& pvKPName);
void PrintKPortRed(SlipRun& run, const std::vector<OrderItemRow>& rows, size_t& index, const QString& pvPrintSNo,
                   int pvSplitCount, double pvCustTotal, const QString& pvKPName);
void PrintKPortItem(SlipRun& run, const std::vector<OrderItemRow>& rows, size_t& index, const QString& pvPrintSNo,
                    int ordinal, int total, const QString& servID);

}  // namespace tcpsrv
