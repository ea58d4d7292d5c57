#include "ui/report_pages.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include "printing/page_fonts.h"
#include "printing/page_renderer.h"

namespace tcpsrv {
namespace {

constexpr double kTwipsPerInch = 1440;

void addText(LaidOutPage& page, double x, double top, const QString& text, double points, bool bold) {
    if (text.isEmpty()) return;
    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.font = pageFont(reportFontName(), points, bold, false);
    item.at = QPointF(x, top + QFontMetricsF(item.font).ascent());
    item.text = text;
    page.items.push_back(std::move(item));
}

double textWidth(const QString& text, double points, bool bold) {
    return QFontMetricsF(pageFont(reportFontName(), points, bold, false)).horizontalAdvance(text);
}

}  // namespace

QString reportFontName() { return QStringLiteral("標楷體"); }

PageDocument startReportDocument(const QString& name) {
    PageDocument doc;
    doc.setColumnSeparator(u'#');
    if (!name.isEmpty()) doc.docName(name);
    doc.startDoc();
    doc.fontName(reportFontName());
    doc.fontSize(10);
    doc.lineSpacing(120);
    doc.tableBorder(7);
    return doc;
}

ReportPages layoutReport(const PageDocument& body, const ReportDecoration& decoration) {
    using S = ReportSheet;
    PageGeometry area;
    area.width = S::kWidth - S::kLeftMargin - S::kRightMargin;
    area.height = S::kHeight - S::kTopMargin - S::kBottomMargin;
    ReportPages out;
    out.document = layoutDocument(body, reportFontName(), area);
    out.document.geometry = PageGeometry{S::kWidth, S::kHeight};
    out.logo = decoration.logo;

    const int count = int(out.document.pages.size());
    const double right = S::kWidth - S::kRightMargin;
    const QString printed = QStringLiteral("列印時間: ") + decoration.printTime.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    for (int p = 0; p < count; ++p) {
        LaidOutPage& page = out.document.pages[size_t(p)];
        // The body moves inside the margins.
        for (PageItem& item : page.items) {
            const QPointF offset(S::kLeftMargin, S::kTopMargin);
            item.at += offset;
            item.line.translate(offset);
            item.rect.translate(offset);
        }
        page.bottom += S::kTopMargin;

        // Header: the customer name, the title, the print time.
        addText(page, (S::kWidth - textWidth(decoration.customerName, 12, false)) / 2, 400, decoration.customerName, 12, false);
        addText(page, (S::kWidth - textWidth(decoration.header, 15, true)) / 2, 700, decoration.header, 15, true);
        addText(page, right - textWidth(printed, 8, true), S::kTopMargin - 300, printed, 8, true);

        // Footer: program number on the left, customer in the middle, page n/m on the right.
        const double footerTop = S::kHeight - S::kBottomMargin + 150;
        const QString pageText = QStringLiteral("頁次:") + QString::number(p + 1) + QLatin1Char('/') + QString::number(count);
        addText(page, S::kLeftMargin, footerTop, QStringLiteral("程式編號:") + decoration.programId, 8, true);
        addText(page, (S::kWidth - textWidth(decoration.customerName, 8, true)) / 2, footerTop, decoration.customerName, 8, true);
        addText(page, right - textWidth(pageText, 8, true), footerTop, pageText, 8, true);
        page.bottom = S::kHeight;
    }
    return out;
}

void paintReportPage(QPainter& painter, const ReportPages& pages, int index, double dpiX, double dpiY) {
    if (index < 0 || index >= int(pages.document.pages.size())) return;
    paintPage(painter, pages.document.pages[size_t(index)], dpiX, dpiY);
    if (pages.logo.isNull()) return;
    // The logo at (800, 500) twips in its own size.
    const double logoDpiX = pages.logo.dotsPerMeterX() > 0 ? pages.logo.dotsPerMeterX() * 0.0254 : 96.0;
    const double logoDpiY = pages.logo.dotsPerMeterY() > 0 ? pages.logo.dotsPerMeterY() * 0.0254 : 96.0;
    const QRectF target(800 * dpiX / kTwipsPerInch, 500 * dpiY / kTwipsPerInch,
                        pages.logo.width() * dpiX / logoDpiX, pages.logo.height() * dpiY / logoDpiY);
    painter.drawImage(target, pages.logo);
}

QImage loadLogo(const QString& logoFile) {
    if (logoFile.isEmpty() || !QFileInfo(logoFile).isFile()) return {};
    QImageReader reader(logoFile);
    return reader.read();  // null when the file is not a picture
}

}  // namespace tcpsrv
