/*
 * Draws a picture from raw ESC/POS ticket bytes. rawTicketPicture walks the bytes, turning
 * commands into mode, spacing, feed and cut calls on a RawPainter and passing every other byte to
 * it as text. RawPainter gathers text into segments, one per run of equal mode, and draws them
 * only when a line end, feed, cut or finish flushes them. So a mode change inside a line applies
 * only to the bytes after it. finish crops the tall canvas to the height actually used.
 */
#include "printing/page_raw_picture.h"

#include <QPainter>
#include <vector>
#include "core/text_codec.h"
#include "printing/page_fonts.h"

namespace tcpsrv {

namespace {

constexpr int kDotsPerColumn = 12;   // font A, 12 x 24 dots
constexpr int kCharHeight = 24;
constexpr int kColumns = 42;
constexpr int kMargin = 16;
// 42 columns of 12 dots plus a 16-dot margin on each side make 536 pixels.
constexpr int kWidth = kColumns * kDotsPerColumn + 2 * kMargin;

struct Mode {
    bool doubleWidth = false, doubleHeight = false, bold = false;        // ESC !
    bool kanjiDoubleWidth = false, kanjiDoubleHeight = false;            // FS !
};

struct Segment {
    Mode mode;
    QByteArray bytes;
};

class RawPainter {
public:
    // The canvas is 20000 pixels tall and finish crops it; anything drawn below that height does
    // not appear.
    RawPainter() : image_(kWidth, 20000, QImage::Format_RGB32) {
        image_.fill(Qt::white);
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::TextAntialiasing);
        y_ = kMargin;
    }

    QImage finish() {
        flush(false);
        painter_.end();
        // The crop ends one margin below y_, capped at the canvas height.
        return image_.copy(0, 0, kWidth, std::min(image_.height(), y_ + kMargin));
    }

    void text(char byte) {
        // Bytes stay raw until flush, because a Big5 character spans two bytes and is decoded only
        // once its whole segment is drawn.
        if (segments_.empty() || !sameMode(segments_.back().mode))
            segments_.push_back({mode_, {}});
        segments_.back().bytes.append(byte);
    }
    void lineEnd() { flush(true); }
    void feed(int lines) {
        flush(false);
        // After a flush that does not advance, a feed moves lines times the spacing; ESC d 3 with
        // spacing 30 moves 90 pixels.
        y_ += lines * spacing_;
    }
    // A cut is drawn as a grey dashed line with 8 pixels of space above and below it.
    void cut() {
        flush(false);
        y_ += 8;
        painter_.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        painter_.drawLine(0, y_, kWidth, y_);
        y_ += 8;
    }
    // Pending segments keep the mode they were recorded with, so a reset changes only the text
    // that follows.
    void reset() {
        mode_ = Mode();
        spacing_ = 30;
    }
    Mode& mode() { return mode_; }
    void setSpacing(int dots) { spacing_ = dots; }

private:
    bool sameMode(const Mode& m) const {
        return m.doubleWidth == mode_.doubleWidth && m.doubleHeight == mode_.doubleHeight && m.bold == mode_.bold &&
               m.kanjiDoubleWidth == mode_.kanjiDoubleWidth && m.kanjiDoubleHeight == mode_.kanjiDoubleHeight;
    }

    // Draws the collected line; a line end feeds by the line spacing, or by the height of
    // the tallest character when that is more.
    void flush(bool lineEnd) {
        if (segments_.empty()) {
            if (lineEnd)
                y_ += spacing_;
            return;
        }
        // The line box is 24 pixels high, or 48 when any segment is double height through either
        // the ESC or the FS flag.
        int height = kCharHeight;
        for (const Segment& s : segments_)
            height = std::max(height, kCharHeight * ((s.mode.doubleHeight || s.mode.kanjiDoubleHeight) ? 2 : 1));
        const int baseline = y_ + height - 4;
        int x = kMargin;
        for (const Segment& s : segments_) {
            const QString text = decodeBig5(s.bytes);
            for (const QChar c : text) {
                // Any character above 0x7F takes two columns (24 dots, 48 with double width), and
                // ASCII takes 12 or 24. The kanji flags widen and heighten only wide characters,
                // while the ESC ! flags apply to both kinds.
                const bool wide = c.unicode() > 0x7F;
                const bool dw = wide ? s.mode.kanjiDoubleWidth || s.mode.doubleWidth : s.mode.doubleWidth;
                const bool dh = wide ? s.mode.kanjiDoubleHeight || s.mode.doubleHeight : s.mode.doubleHeight;
                const int advance = kDotsPerColumn * (wide ? 2 : 1) * (dw ? 2 : 1);
                QFont font = pageFont(QStringLiteral("細明體"), 1, s.mode.bold, false);
                font.setPixelSize(kCharHeight - 2);
                painter_.save();
                painter_.translate(x, baseline);
                // Scaling around the baseline origin makes double-height glyphs grow upward from
                // the shared baseline.
                painter_.scale(dw ? 2 : 1, dh ? 2 : 1);
                painter_.setFont(font);
                painter_.setPen(Qt::black);
                if (wide)
                    painter_.drawText(QPointF(0, 0), QString(c));
                else  // ASCII in a 12-dot cell: centre the glyph
                    painter_.drawText(QRectF(0, -kCharHeight + 4, kDotsPerColumn, kCharHeight), Qt::AlignHCenter | Qt::AlignBottom, QString(c));
                painter_.restore();
                x += advance;
            }
        }
        segments_.clear();
        if (lineEnd)
            y_ += std::max(spacing_, height);
    }

    QImage image_;
    QPainter painter_;
    std::vector<Segment> segments_;
    Mode mode_;
    int spacing_ = 30;
    int y_ = 0;
};

}  // namespace

QImage rawTicketPicture(const QByteArray& bytes) {
    RawPainter out;
    // Reads past the end yield 0, so a command cut short at the end of the bytes acts as if its
    // argument were 0.
    const auto at = [&bytes](qsizetype i) { return i < bytes.size() ? quint8(bytes[i]) : quint8(0); };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes[i]);
        if (b == 0x1B) {
            const quint8 cmd = at(++i);
            switch (cmd) {
            case '@': out.reset(); break;
            case '!': {
                const quint8 n = at(++i);
                // Only bits 0x08 (bold), 0x10 (double height) and 0x20 (double width) of the ESC !
                // argument are used.
                out.mode().bold = n & 0x08;
                out.mode().doubleHeight = n & 0x10;
                out.mode().doubleWidth = n & 0x20;
                break;
            }
            case '3': out.setSpacing(at(++i)); break;
            case 'd': out.feed(at(++i)); break;
            // The cut also consumes the byte after the command.
            case 'i': out.cut(); ++i; break;
            // Each of these consumes one argument byte without acting on it, so the byte is not
            // drawn as text.
            case 'a': case ' ': case 'J': case 'M': case 'E': ++i; break;
            // Any other ESC command consumes only its command byte, so any argument bytes it has
            // fall through as text.
            default: break;
            }
        } else if (b == 0x1C) {
            const quint8 cmd = at(++i);
            if (cmd == '!') {
                const quint8 n = at(++i);
                // Bit 0x04 of the FS ! argument gives double width and bit 0x08 double height,
                // both for wide characters only.
                out.mode().kanjiDoubleWidth = n & 0x04;
                out.mode().kanjiDoubleHeight = n & 0x08;
            } else if (cmd == 'S') {
                i += 2;
            }
        } else if (b == 0x0A) {
            out.lineEnd();
        } else if (b == 0x0D) {
            // Carriage returns are ignored; only a line feed ends a line.
            continue;
        } else {
            out.text(char(b));
        }
    }
    return out.finish();
}

}  // namespace tcpsrv
