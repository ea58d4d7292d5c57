/*
 * Turns a laid-out document into text rows that tests can compare. `itemBox` measures each item
 * with its font's metrics. `drawnBold` checks the face that actually matched the font.
 * `layoutText` walks the pages in order and writes one tab-joined row per item, using both
 * helpers.
 */
#include "printing/page_layout_text.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <cmath>

namespace tcpsrv {

QRectF itemBox(const PageItem& item) {
    switch (item.kind) {
    case PageItem::Kind::Text: {
        const QFontMetricsF fm(item.font);
        // The baseline point is moved up by the ascent so the box starts at the top of the glyphs.
        return QRectF(item.at.x(), item.at.y() - fm.ascent(), fm.horizontalAdvance(item.text), fm.ascent() + fm.descent());
    }
    case PageItem::Kind::Line:
        return QRectF(item.line.p1(), item.line.p2()).normalized();
    case PageItem::Kind::Rect:
        return item.rect;
    }
    return {};
}

bool drawnBold(const PageItem& item) {
    // `QFontInfo` reports the face that was actually matched, so a font that asks for bold but
    // falls back to a regular face gives false.
    return item.kind == PageItem::Kind::Text && item.font.bold() && QFontInfo(item.font).weight() >= QFont::DemiBold;
}

QStringList layoutText(const LaidOutDocument& doc) {
    QStringList out;
    // Rounds each coordinate to the nearest whole twip, so a box at 99.6 prints as 100.
    const auto n = [](double v) { return QString::number(std::lround(v)); };
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        for (const PageItem& item : doc.pages[p].items) {
            const QRectF box = itemBox(item);
            QStringList fields{QString::number(p + 1), n(box.x()), n(box.y()), n(box.width()), n(box.height())};
            if (item.kind == PageItem::Kind::Text) {
                // The pixel size divided by 20 gives the point size listed for the row.
                fields << QFontInfo(item.font).family() << QString::number(item.font.pixelSize() / 20.0)
                       << (drawnBold(item) ? QStringLiteral("1") : QStringLiteral("0"))
                       << (item.red ? QStringLiteral("red") : QStringLiteral("black")) << item.text;
            } else {
                // The unused bold and colour fields are filled with fixed values so every row
                // keeps the same number of columns.
                fields << (item.kind == PageItem::Kind::Line ? QStringLiteral("line") : QStringLiteral("rect"))
                       << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("black") << QString();
            }
            out << fields.join(u'\t');
        }
    }
    return out;
}

}  // namespace tcpsrv
