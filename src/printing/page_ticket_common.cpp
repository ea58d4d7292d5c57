#include "printing/page_ticket_common.h"

#include "core/globals.h"
#include "printing/page_print_queue.h"
#include "printing/print_settings.h"
#include "printing/print_values.h"

namespace tcpsrv {

namespace page {

QString shownPriceCap(const OrderItemRow& row) {
    if (row.ItemName.endsWith(u')') && (row.PriceCap == QStringLiteral("例") || row.PriceCap == QStringLiteral("小")))
        return QString();
    return row.PriceCap;
}

bool isAddOnType(const QString& itemType) {
    return itemType == QLatin1String("A1") || itemType == QLatin1String("T1") || itemType == QLatin1String("AN") ||
           itemType == QLatin1String("TN");
}

QString num(double value) { return plainNumber(value); }

QString executableName() {
    const QString name = globals().baseName;
    return name.isEmpty() ? QStringLiteral("tcpsrv") : name;
}

bool kpFlag(const QString& key) { return kpSetting(key) == QLatin1String("Y"); }

void enqueueDocuments(const QString& printer, const QString& baseFont, std::vector<PageDocument> documents) {
    for (PageDocument& doc : documents)
        PagePrintQueue::instance().enqueue(PageJob{printer, baseFont, std::move(doc)});
}

}  // namespace page

void SlipRun::buzzer(PageDocument& doc) {
    if (bellDone)
        return;
    doc.fontName(QStringLiteral("control"));
    doc.text(QStringLiteral("C"));
    bellDone = true;
}

}  // namespace tcpsrv
