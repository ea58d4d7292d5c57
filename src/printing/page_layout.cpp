/*
 * Lays a PageDocument's recorded operations out into pages of positioned text, lines and
 * rectangles, in twips. An Engine applies each operation in order, keeping a current style and an
 * X/Y pen. It wraps text and table cells to the page width, and starts a new page, repeating the
 * page head, when a line or table row would pass the page height. Text colour follows lines
 * written or marked in the red and black device fonts. Keep-together checks run a trial layout
 * that is rolled back, and the result carries the pages, the final pen position, the buzzer flag
 * and any table format errors.
 */
#include "printing/page_layout.h"

#include <QFontMetricsF>
#include <limits>
#include <map>
#include <memory>
#include "printing/page_fonts.h"
#include "printing/page_table_format.h"

namespace tcpsrv {

namespace {

// Inner margin of a table cell, left and right.
constexpr double kCellPadding = 40;

// A font with its metrics. The engine caches one per style key in a map of unique pointers, so
// references from font() stay valid as the cache grows.
struct FontInfo {
    QFont font;
    QFontMetricsF metrics;
    explicit FontInfo(const QFont& f) : font(f), metrics(f) {}
};

// Lines of at most `width` twips: breaks after the last space that fits, or between two
// characters when there is none (Chinese text has no spaces).
QStringList wrapText(const QFontMetricsF& fm, const QString& text, double width) {
    // No wrapping at all for a non-positive width, an empty text or one that already fits.
    if (width <= 0 || text.isEmpty() || fm.horizontalAdvance(text) <= width)
        return {text};
    QStringList lines;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QString candidate = current + c;
        // The first character of a line is always taken, even when it alone is wider than the
        // width, so no line is empty and the loop always advances.
        if (current.isEmpty() || fm.horizontalAdvance(candidate) <= width) {
            current = candidate;
            continue;
        }
        // The break falls at the last space only when it is neither the line's first nor last
        // character, and that space is dropped. With "ab c" fitting and "ab cd" not, the line is
        // "ab" and "cd" carries on. Otherwise the line breaks before the character, and a space at
        // the break is dropped.
        const int space = current.lastIndexOf(u' ');
        if (c != u' ' && space > 0 && space < current.size() - 1) {
            lines << current.left(space);
            current = current.mid(space + 1) + c;
        } else {
            lines << current;
            current = (c == u' ') ? QString() : QString(c);
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

// The marker a cell text starts with (" -> ", " >> ", "-" of a set component, leading
// spaces): wrapped lines hang under the first character after it.
int hangingPrefixLength(const QString& text) {
    // Counts leading spaces, at most one marker ("->" is tried before "-") and the spaces after
    // it. " -> Beef" gives 4 and "-Soup" gives 1. A text that is all prefix gives 0, so it is not
    // hung.
    int i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    for (const QString marker : {QStringLiteral("->"), QStringLiteral(">>"), QStringLiteral("-")}) {
        if (QStringView(text).mid(i).startsWith(marker)) {
            i += int(marker.size());
            break;
        }
    }
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    return i < text.size() ? i : 0;
}

struct WrappedCell {
    QStringList lines;
    double hang = 0;  // X offset of every line after the first
};

// Hanging applies only when the text must wrap, has a prefix, and the prefix takes at most half
// the width. The rest is wrapped in the width left after the prefix, and the prefix is put back on
// the first line.
WrappedCell wrapCell(const QFontMetricsF& fm, const QString& text, double width) {
    const int prefix = hangingPrefixLength(text);
    const double hang = prefix > 0 ? fm.horizontalAdvance(text.left(prefix)) : 0;
    if (width <= 0 || fm.horizontalAdvance(text) <= width || prefix == 0 || hang > width / 2)
        return {wrapText(fm, text, width), 0};
    QStringList lines = wrapText(fm, text.mid(prefix), width - hang);
    lines.first().prepend(text.left(prefix));
    return {lines, hang};
}

class Engine {
public:
    Engine(const QString& baseFont, const PageGeometry& geometry) {
        style_.fontName = baseFont;
        out_.geometry = geometry;
        out_.pages.emplace_back();
    }

    // Nested documents (the page head and the kept and break blocks) bring their own column
    // separator, and the outer one is restored afterwards.
    void run(const PageDocument& doc) {
        const QChar outer = separator_;
        separator_ = doc.columnSeparator();
        for (const PageOp& op : doc.ops())
            apply(op);
        separator_ = outer;
    }

    // Moves the result out, so the engine is not used after this.
    LaidOutDocument finish(const PageDocument& doc) {
        out_.name = doc.name();
        out_.finalX = x_;
        out_.finalY = y_;
        return std::move(out_);
    }

private:
    // A vertical span of a page that a line in the red or black device font covered.
    struct Band {
        int page;
        double top, bottom;
        bool red;
    };

    // What a font, alignment or spacing operation changes.
    struct Style {
        QString fontName;
        double size = 10;
        bool bold = false, underline = false;
        int align = PageDocument::kAlignLeft;
        double lineSpacing = 100, extraSpacing = 0, spacing = 0;
        int border = 10;
        double leftEdge = 0;
    };

    // Fonts are cached by name, size, bold and underline; the first request for a combination
    // builds it through pageFont.
    const FontInfo& font() {
        const QString key =
            QStringLiteral("%1|%2|%3|%4").arg(style_.fontName).arg(style_.size).arg(style_.bold).arg(style_.underline);
        auto found = fonts_.find(key);
        if (found == fonts_.end())
            found = fonts_
                        .emplace(key, std::make_unique<FontInfo>(
                                          pageFont(style_.fontName, style_.size, style_.bold, style_.underline)))
                        .first;
        return *found->second;
    }

    double lineHeight() { return font().metrics.lineSpacing() * style_.lineSpacing / 100.0; }
    double width() const { return out_.geometry.width; }
    LaidOutPage& page() { return out_.pages.back(); }

    // A page's bottom is the lowest point drawn on it so far.
    void touch(double bottom) {
        if (bottom > page().bottom)
            page().bottom = bottom;
    }

    void newPage() {
        out_.pages.emplace_back();
        x_ = style_.leftEdge;
        y_ = 0;
    }

    // A page started because the last one is full: it begins with the page head.
    void continuePage() {
        // During a trial layout a full page only records the overflow; no page is added.
        if (measuring_) {
            overflowed_ = true;
            return;
        }
        newPage();
        // The head is not repeated when there is none or when it overflows itself, which would
        // recurse. It runs without the red mark, and the style and mark are restored after it. X
        // returns to the left edge and Y stays where the head ended.
        if (!head_ || inHead_)
            return;
        const Style saved = style_;
        const bool red = markRed_;
        markRed_ = false;
        inHead_ = true;
        run(*head_);
        inHead_ = false;
        style_ = saved;
        markRed_ = red;
        x_ = style_.leftEdge;
    }

    void ensureRoom(double height) {
        // Nothing breaks at the top of a page, so an item taller than the page is still placed
        // there.
        if (y_ > 0 && y_ + height > out_.geometry.height)
            continuePage();
    }

    // The colour of text drawn now with its middle at `middle`: red in the red device
    // font, else the colour of the last device-font line written across that height.
    bool redAt(double middle) const {
        // The newest band on the current page that contains the middle decides the colour; with
        // none, the last line mark does.
        const int pageIndex = int(out_.pages.size()) - 1;
        for (auto it = bands_.rbegin(); it != bands_.rend(); ++it) {
            if (it->page == pageIndex && middle >= it->top && middle < it->bottom)
                return it->red;
        }
        return markRed_;
    }

    void addText(double x, double top, const QString& text, const FontInfo& info) {
        const DeviceFont device = deviceFontOf(style_.fontName);
        const double height = info.metrics.height();
        // A device-font line records its band even when its text is blank; blank text draws
        // nothing but still moves the page bottom.
        if (device == DeviceFont::Red || device == DeviceFont::Black)
            bands_.push_back({int(out_.pages.size()) - 1, top, top + lineHeight(), device == DeviceFont::Red});
        if (!text.trimmed().isEmpty()) {
            PageItem item;
            item.kind = PageItem::Kind::Text;
            item.at = QPointF(x, top + info.metrics.ascent());
            item.text = text;
            item.font = info.font;
            // The red device font is always red and the black one never. Any other font takes the
            // colour at its middle.
            item.red = device == DeviceFont::Red || (device == DeviceFont::None && redAt(top + height / 2));
            page().items.push_back(std::move(item));
        }
        touch(top + height);
    }

    void writeLine(const QString& segment, bool lineEnds) {
        // Text in the control font draws nothing; any "C" in it sets the buzzer flag.
        if (deviceFontOf(style_.fontName) == DeviceFont::Control) {
            if (segment.contains(u'C'))
                out_.buzzer = true;
            return;
        }
        const FontInfo& info = font();
        const double lh = lineHeight();
        ensureRoom(lh);
        const bool centred = style_.align == PageDocument::kAlignCenter;
        // Centred text ignores X, wraps at the full width and is centred across it: a 1000-twip
        // piece on a 3000-twip page starts at 1000. Other text wraps in the width left after X.
        const double left = centred ? 0 : x_;
        const QStringList pieces = wrapText(info.metrics, segment, width() - left);
        for (int i = 0; i < pieces.size(); ++i) {
            const double w = info.metrics.horizontalAdvance(pieces[i]);
            const double px = centred ? std::max(0.0, (width() - w) / 2) : left;
            addText(px, y_, pieces[i], info);
            if (i + 1 < pieces.size()) {
                y_ += lh + style_.spacing;
                ensureRoom(lh);
            } else if (lineEnds) {
                y_ += lh + style_.spacing;
                x_ = style_.leftEdge;
            } else {
                // A line without an end leaves Y alone and moves X to the end of the piece, so the
                // next text continues on the same line.
                x_ = px + w;
            }
        }
        touch(y_);
    }

    void writeText(QString text, bool paragraph) {
        // The page number token becomes the current page count, counting from 1.
        text.replace(PageDocument::pageNumberToken(), QString::number(out_.pages.size()));
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (paragraph)
            text += u'\n';
        const QStringList segments = text.split(u'\n');
        for (int i = 0; i < segments.size(); ++i) {
            const bool lineEnds = i + 1 < segments.size();
            // An empty last segment is skipped, so "abc\n" is one ended line. An empty paragraph
            // becomes "\n" and still writes one empty ended line, moving Y down by a line.
            if (!lineEnds && segments[i].isEmpty())
                break;
            writeLine(segments[i], lineEnds);
        }
    }

    void addLine(double x1, double y1, double x2, double y2) {
        PageItem item;
        item.kind = PageItem::Kind::Line;
        item.line = QLineF(x1, y1, x2, y2);
        page().items.push_back(std::move(item));
        touch(std::max(y1, y2));
    }

    // Border codes: 0 none; 3 a box around the table; 4 a rule under every row; 6 the box
    // with lines between the columns; 7, 10 and any other code the full grid.
    void drawBorders(double x0, double top, double bottom, const TableFormat& format, bool firstRow) {
        const double x1 = x0 + format.width();
        const int code = style_.border;
        if (code == 0)
            return;
        if (code == 4) {
            addLine(x0, bottom, x1, bottom);
            return;
        }
        // Code 3 draws the top line only on the first row of the table or of a page. Other codes
        // draw it on every row.
        if (firstRow || code != 3)
            addLine(x0, top, x1, top);
        addLine(x0, top, x0, bottom);
        addLine(x1, top, x1, bottom);
        addLine(x0, bottom, x1, bottom);  // a box's last bottom line; later rows overdraw it
        if (code == 3)
            return;
        double cx = x0;
        for (size_t c = 0; c + 1 < format.columns.size(); ++c) {
            cx += format.columns[c].width;
            addLine(cx, top, cx, bottom);
        }
    }

    // A table starts at the current position whatever the alignment (the alignment
    // applies to text and paragraphs; the cells align by their format).
    void addTable(const PageOp& op) {
        TableFormat format;
        QString error;
        // A format that does not parse is recorded in the problems and the whole table is skipped.
        if (!parseTableFormat(op.format, &format, &error)) {
            out_.problems << error;
            return;
        }
        QString body = op.text;
        body.replace(PageDocument::pageNumberToken(), QString::number(out_.pages.size()));
        const auto rows = parseTableBody(body, int(format.columns.size()), separator_);
        const FontInfo& info = font();
        const double lh = lineHeight();
        const double x0 = x_;
        bool firstRow = true;
        for (const QStringList& cells : rows) {
            std::vector<WrappedCell> lines;
            int lineCount = 1;
            for (size_t c = 0; c < format.columns.size(); ++c) {
                // Each cell wraps in its column width less the padding on both sides. The row is
                // as tall as its tallest cell in lines, plus the extra spacing.
                lines.push_back(wrapCell(info.metrics, cells[int(c)], format.columns[c].width - 2 * kCellPadding));
                lineCount = std::max(lineCount, int(lines.back().lines.size()));
            }
            const double rowHeight = lineCount * lh + style_.extraSpacing;
            // A row that does not fit starts a new page, head included, and is treated as a first
            // row so a box gets its top line again.
            if (y_ > 0 && y_ + rowHeight > out_.geometry.height) {
                continuePage();
                firstRow = true;
            }
            const double top = y_;
            double cx = x0;
            for (size_t c = 0; c < format.columns.size(); ++c) {
                const TableColumn& column = format.columns[c];
                const WrappedCell& cell = lines[c];
                for (int i = 0; i < cell.lines.size(); ++i) {
                    const double w = info.metrics.horizontalAdvance(cell.lines[i]);
                    // The hang and left padding apply only to left-aligned columns. Centred cells
                    // ignore the padding and right-aligned ones keep it on the right.
                    double px = cx + kCellPadding + (i > 0 ? cell.hang : 0);
                    if (column.align == CellAlign::Center)
                        px = cx + (column.width - w) / 2;
                    else if (column.align == CellAlign::Right)
                        px = cx + column.width - kCellPadding - w;
                    // Extra spacing is split, half above the text and half below.
                    addText(px, top + style_.extraSpacing / 2 + i * lh, cell.lines[i], info);
                }
                cx += column.width;
            }
            drawBorders(x0, top, top + rowHeight, format, firstRow);
            firstRow = false;
            y_ = top + rowHeight;
            touch(y_);
        }
        x_ = style_.leftEdge;
    }

    // Where `doc` would end when laid out here, or +infinity when it would not fit on the
    // page; nothing of the trial stays.
    double measureEnd(const PageDocument& doc) {
        // Everything the trial can change is saved. Pages, the current page's items and bottom,
        // bands and problems are cut back to their saved sizes, and the style, pen, mark, buzzer
        // and measuring flags are restored. Only the font cache keeps what the trial added. Any
        // page break in the trial, full or requested, makes the result infinite.
        const Style style = style_;
        const double x = x_, y = y_;
        const size_t pages = out_.pages.size(), items = page().items.size(), bands = bands_.size();
        const double bottom = page().bottom;
        const bool red = markRed_, buzzer = out_.buzzer, outer = measuring_, overflowed = overflowed_;
        const qsizetype problems = out_.problems.size();
        measuring_ = true;
        overflowed_ = false;
        run(doc);
        const double end = overflowed_ || out_.pages.size() != pages ? std::numeric_limits<double>::infinity() : y_;
        out_.pages.resize(pages);
        page().items.resize(items);
        page().bottom = bottom;
        bands_.resize(bands);
        out_.problems = out_.problems.mid(0, problems);
        style_ = style;
        x_ = x;
        y_ = y;
        markRed_ = red;
        out_.buzzer = buzzer;
        measuring_ = outer;
        overflowed_ = overflowed;
        return end;
    }

    void apply(const PageOp& op) {
        switch (op.kind) {
        case PageOpKind::DocName:
        case PageOpKind::StartDoc:
        case PageOpKind::EndDoc:
            break;
        case PageOpKind::NewPage:
            if (measuring_)
                overflowed_ = true;
            else
                newPage();
            break;
        case PageOpKind::FontName: style_.fontName = op.text; break;
        // A size or line spacing of zero or less falls back to 10 points or 100 percent.
        case PageOpKind::FontSize: style_.size = op.n[0] > 0 ? op.n[0] : 10; break;
        case PageOpKind::FontBold: style_.bold = op.flag; break;
        case PageOpKind::FontUnderline: style_.underline = op.flag; break;
        case PageOpKind::Align: style_.align = int(op.n[0]); break;
        case PageOpKind::LineSpacing: style_.lineSpacing = op.n[0] > 0 ? op.n[0] : 100; break;
        case PageOpKind::ExtraSpacing: style_.extraSpacing = std::max(0.0, op.n[0]); break;
        case PageOpKind::Spacing: style_.spacing = std::max(0.0, op.n[0]); break;
        // Positions never go below zero. MinY only ever moves Y down.
        case PageOpKind::SetX: x_ = std::max(0.0, op.n[0]); break;
        case PageOpKind::SetY: y_ = std::max(0.0, op.n[0]); break;
        case PageOpKind::MoveY: y_ = std::max(0.0, y_ + op.n[0]); break;
        case PageOpKind::MinY: y_ = std::max(y_, op.n[0]); break;
        case PageOpKind::Text: writeText(op.text, false); break;
        case PageOpKind::Paragraph: writeText(op.text, true); break;
        case PageOpKind::Table: addTable(op); break;
        case PageOpKind::Rule: addLine(op.n[0], y_, op.n[1], y_); break;
        case PageOpKind::Line: addLine(op.n[0], op.n[1], op.n[2], op.n[3]); break;
        case PageOpKind::Rect: {
            PageItem item;
            item.kind = PageItem::Kind::Rect;
            item.rect = QRectF(QPointF(op.n[0], op.n[1]), QPointF(op.n[2], op.n[3])).normalized();
            touch(item.rect.bottom());
            page().items.push_back(std::move(item));
            break;
        }
        case PageOpKind::TableBorder: style_.border = int(op.n[0]); break;
        case PageOpKind::BreakIfBelow: {
            // The block runs when Y is already past n[0], or when the kept document would end
            // below n[1] or not fit at all. With n[1] 15000 and the kept part ending at 15500, the
            // block runs first. The kept document is then laid out whether or not the block ran.
            bool breaks = y_ > op.n[0];
            if (!breaks && op.keep)
                breaks = measureEnd(*op.keep) > op.n[1];
            if (breaks && op.block)
                run(*op.block);
            if (op.keep)
                run(*op.keep);
            break;
        }
        case PageOpKind::MarkLine: {
            // A line mark in any font other than the red or black device font is ignored.
            const DeviceFont device = deviceFontOf(style_.fontName);
            if (device == DeviceFont::Red || device == DeviceFont::Black)
                markRed_ = device == DeviceFont::Red;
            break;
        }
        case PageOpKind::LeftEdge:
            style_.leftEdge = std::max(0.0, op.n[0]);
            x_ = style_.leftEdge;
            break;
        // The head is shared, not copied, and applies to pages started from here on.
        case PageOpKind::PageHead: head_ = op.block; break;
        }
    }

    LaidOutDocument out_;
    std::map<QString, std::unique_ptr<FontInfo>> fonts_;
    std::vector<Band> bands_;
    QChar separator_ = u'|';
    Style style_;
    double x_ = 0, y_ = 0;
    bool markRed_ = false;
    std::shared_ptr<const PageDocument> head_;
    bool inHead_ = false;
    bool measuring_ = false, overflowed_ = false;
};

}  // namespace

// `baseFont` is the font name used until the document's first FontName operation.
LaidOutDocument layoutDocument(const PageDocument& doc, const QString& baseFont, const PageGeometry& geometry) {
    Engine engine(baseFont, geometry);
    engine.run(doc);
    return engine.finish(doc);
}

}  // namespace tcpsrv
