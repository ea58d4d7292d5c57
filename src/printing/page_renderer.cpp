/*
 * Paints laid-out pages, whose coordinates are twips (1440 per inch), on paged devices and on
 * images. paintDocument sets one page size from paperSizeTwips and calls paintPage for each page
 * at the device's logical resolution. renderToPdf and renderToPrinter only prepare a device and
 * pass through it, while renderToImages gives each page its own image. renderToPrinter holds
 * printSupportMutex for the whole print, so it never overlaps printer listing.
 */
#include "printing/page_renderer.h"
#include "printing/page_printers.h"

#include <QFontInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace tcpsrv {

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kFeedTwips = 300;  // blank paper after the last line
const QColor kRed(200, 0, 0);

}  // namespace

void paintPage(QPainter& painter, const LaidOutPage& page, double dpiX, double dpiY) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // At 600 dpi, one twip becomes 600/1440, about 0.42 device pixels.
    painter.scale(dpiX / kTwipsPerInch, dpiY / kTwipsPerInch);
    QPen pen(Qt::black);
    // The width is in twips because the painter's scale applies to the pen; at 600 dpi it comes to
    // about 6 device pixels.
    pen.setWidthF(15);  // about one dot on a 180-dpi head
    painter.setBrush(Qt::NoBrush);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text:
            painter.setFont(item.font);
            painter.setPen(item.red ? kRed : QColor(Qt::black));
            painter.drawText(item.at, item.text);
            // A face without a bold weight is emboldened by drawing it again a little to the right.
            if (item.font.bold() && QFontInfo(item.font).weight() < QFont::DemiBold)
                painter.drawText(item.at + QPointF(item.font.pixelSize() * 0.04, 0), item.text);
            break;
        case PageItem::Kind::Line:
            painter.setPen(pen);
            painter.drawLine(item.line);
            break;
        case PageItem::Kind::Rect:
            painter.setPen(pen);
            painter.drawRect(item.rect);
            break;
        }
    }
    painter.restore();
}

QSizeF paperSizeTwips(const LaidOutDocument& doc) {
    double height = 0;
    for (const LaidOutPage& page : doc.pages)
        height = std::max(height, page.bottom);
    // The height is the deepest page bottom plus the 300-twip feed, at least one inch and at most
    // the geometry height; a bottom of 4000 gives 4300, and a bottom of 500 gives 1440.
    height = std::min(doc.geometry.height, std::max(kTwipsPerInch, height + kFeedTwips));
    return QSizeF(doc.geometry.width, height);
}

bool paintDocument(const LaidOutDocument& doc, QPagedPaintDevice& device, QString* error) {
    const QSizeF paper = paperSizeTwips(doc);
    // Twips are turned into inches, and ExactMatch keeps this custom size instead of snapping it
    // to a standard paper size.
    const QPageSize size(QSizeF(paper.width() / kTwipsPerInch, paper.height() / kTwipsPerInch), QPageSize::Inch,
                         QStringLiteral("Ticket"), QPageSize::ExactMatch);
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("the output device cannot be opened");
        return false;
    }
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        // A new page is requested before every page after the first, and every page shares the one
        // size taken from the longest.
        if (i > 0 && !device.newPage()) {
            if (error)
                *error = QStringLiteral("the output device refused a new page");
            painter.end();
            return false;
        }
        paintPage(painter, doc.pages[i], device.logicalDpiX(), device.logicalDpiY());
    }
    // The result of ending the painter becomes the result of the whole document.
    return painter.end();
}

bool renderToPdf(const LaidOutDocument& doc, const QString& file, QString* error) {
    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setTitle(doc.name);
    writer.setCreator(QStringLiteral("tcpsrv"));
    if (!paintDocument(doc, writer, error)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file, *error);
        return false;
    }
    return true;
}

bool renderToPrinter(const LaidOutDocument& doc, const QString& printerName, QString* error) {
    std::lock_guard lock(printSupportMutex());
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    // Requiring the returned name to equal the requested one keeps the lookup exact and
    // case-sensitive.
    if (info.isNull() || info.printerName() != printerName) {
        if (error)
            *error = QStringLiteral("no printer named %1").arg(printerName);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(doc.name.isEmpty() ? QStringLiteral("tcpsrv") : doc.name);
    printer.setFullPage(true);
    printer.setColorMode(QPrinter::Color);
    if (!printer.isValid()) {
        if (error)
            *error = QStringLiteral("printer %1 is not usable").arg(printerName);
        return false;
    }
    return paintDocument(doc, printer, error);
}

std::vector<QImage> renderToImages(const LaidOutDocument& doc, int dpi) {
    std::vector<QImage> images;
    const double scale = dpi / kTwipsPerInch;
    for (const LaidOutPage& page : doc.pages) {
        const int w = int(std::ceil(doc.geometry.width * scale));
        // Unlike paperSizeTwips, the floor here is half an inch and there is no cap at the
        // geometry height; at 203 dpi a bottom of 4000 twips gives ceil(4300 × 203 / 1440) = 607
        // pixels.
        const int h = int(std::ceil(std::max(kTwipsPerInch / 2, page.bottom + kFeedTwips) * scale));
        QImage image(w, h, QImage::Format_RGB32);
        // Dots per metre is dpi divided by 0.0254, so 203 dpi gives 7992.
        image.setDotsPerMeterX(int(dpi / 0.0254));
        image.setDotsPerMeterY(int(dpi / 0.0254));
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(painter, page, dpi, dpi);
        painter.end();
        images.push_back(std::move(image));
    }
    return images;
}

}  // namespace tcpsrv
