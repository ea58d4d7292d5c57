/*
 * Records page layout operations as PageOp entries and turns them back into text. Each builder
 * fills one PageOp with the fields its kind uses and appends it: text, format, up to four numbers,
 * a flag, and shared sub-documents for blocks. name() reads the document name back, and
 * dump()/dumpInto() walk the list recursively, writing one line per operation.
 */
#include "printing/page_document.h"

namespace tcpsrv {

namespace {

// Escaping CR and LF keeps every operation on one dump line: text "A", CR LF, "B" dumps as
// "A\r\nB" with literal backslashes, inside quotes.
QString quoted(QString text) {
    text.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Uses up to ten significant digits without trailing zeros, so 1440 dumps as "1440" and 0.5 as
// "0.5".
QString num(double v) { return QString::number(v, 'g', 10); }

}  // namespace

// A single fixed character that dumpInto shows as "{page}", so logs reveal where page numbers will
// go.
QString PageDocument::pageNumberToken() { return QString(QChar(0xE000)); }

void PageDocument::push(PageOpKind kind, const QString& text, double n0) {
    // Only n[0] carries a value; the other numbers and the flag stay zero, and there are no
    // sub-documents.
    PageOp op{kind, text, {}, {n0, 0, 0, 0}, false, nullptr, nullptr};
    ops_.push_back(std::move(op));
}

void PageDocument::pushFlag(PageOpKind kind, bool on) {
    PageOp op{kind, {}, {}, {0, 0, 0, 0}, on, nullptr, nullptr};
    ops_.push_back(std::move(op));
}

void PageDocument::table(const QString& format, const QString& body, bool fourth) {
    // The body goes into text and the format into format, so dump prints the format first; the
    // fourth argument rides in flag and dumps as " keep".
    PageOp op{PageOpKind::Table, body, format, {0, 0, 0, 0}, fourth, nullptr, nullptr};
    ops_.push_back(std::move(op));
}

void PageDocument::rule(double x1, double x2) {
    PageOp op{PageOpKind::Rule, {}, {}, {x1, x2, 0, 0}, false, nullptr, nullptr};
    ops_.push_back(std::move(op));
}

void PageDocument::line(double x1, double y1, double x2, double y2) {
    PageOp op{PageOpKind::Line, {}, {}, {x1, y1, x2, y2}, false, nullptr, nullptr};
    ops_.push_back(std::move(op));
}

void PageDocument::rect(double x1, double y1, double x2, double y2) {
    PageOp op{PageOpKind::Rect, {}, {}, {x1, y1, x2, y2}, false, nullptr, nullptr};
    ops_.push_back(std::move(op));
}

void PageDocument::breakIfBelow(double limit, PageDocument block) {
    PageOp op{PageOpKind::BreakIfBelow, {}, {}, {limit, 0, 0, 0}, false,
              std::make_shared<const PageDocument>(std::move(block)), nullptr};
    ops_.push_back(std::move(op));
}

void PageDocument::breakIfBelow(double limit, PageDocument block, PageDocument keep, double bottom) {
    // The bottom goes in n[1], next to the limit in n[0]; dump shows it only when keep is present.
    PageOp op{PageOpKind::BreakIfBelow, {}, {}, {limit, bottom, 0, 0}, false,
              std::make_shared<const PageDocument>(std::move(block)), std::make_shared<const PageDocument>(std::move(keep))};
    ops_.push_back(std::move(op));
}

void PageDocument::pageHead(PageDocument block) {
    PageOp op{PageOpKind::PageHead, {}, {}, {0, 0, 0, 0}, false, std::make_shared<const PageDocument>(std::move(block)),
              nullptr};
    ops_.push_back(std::move(op));
}

QString PageDocument::name() const {
    QString name;
    for (const PageOp& op : ops_) {
        // Only operations before the first StartDoc count, and the last DocName among them wins; a
        // name set after the start is ignored.
        if (op.kind == PageOpKind::StartDoc)
            break;
        if (op.kind == PageOpKind::DocName)
            name = op.text;
    }
    return name;
}

QStringList PageDocument::dump() const {
    QStringList out;
    dumpInto(out, QString());
    return out;
}

void PageDocument::dumpInto(QStringList& out, const QString& indent) const {
    for (const PageOp& op : ops_) {
        QString line;
        switch (op.kind) {
        case PageOpKind::DocName: line = QStringLiteral("docname ") + quoted(op.text); break;
        case PageOpKind::StartDoc: line = QStringLiteral("start"); break;
        case PageOpKind::EndDoc: line = QStringLiteral("end"); break;
        case PageOpKind::NewPage: line = QStringLiteral("newpage"); break;
        case PageOpKind::FontName: line = QStringLiteral("font ") + quoted(op.text); break;
        case PageOpKind::FontSize: line = QStringLiteral("size ") + num(op.n[0]); break;
        case PageOpKind::FontBold: line = QStringLiteral("bold ") + (op.flag ? u'1' : u'0'); break;
        case PageOpKind::FontUnderline: line = QStringLiteral("underline ") + (op.flag ? u'1' : u'0'); break;
        case PageOpKind::Align: line = QStringLiteral("align ") + num(op.n[0]); break;
        case PageOpKind::LineSpacing: line = QStringLiteral("linespacing ") + num(op.n[0]); break;
        case PageOpKind::ExtraSpacing: line = QStringLiteral("extraspacing ") + num(op.n[0]); break;
        case PageOpKind::Spacing: line = QStringLiteral("spacing ") + num(op.n[0]); break;
        case PageOpKind::SetX: line = QStringLiteral("x ") + num(op.n[0]); break;
        case PageOpKind::SetY: line = QStringLiteral("y ") + num(op.n[0]); break;
        case PageOpKind::MoveY:
            // A negative value carries its own minus sign, so moveY(-240) dumps as "y-240" and
            // moveY(240) as "y+240".
            line = QStringLiteral("y") + (op.n[0] < 0 ? QString() : QStringLiteral("+")) + num(op.n[0]);
            break;
        case PageOpKind::MinY: line = QStringLiteral("miny ") + num(op.n[0]); break;
        case PageOpKind::Text: line = QStringLiteral("text ") + quoted(op.text); break;
        case PageOpKind::Paragraph: line = QStringLiteral("para ") + quoted(op.text); break;
        case PageOpKind::Table:
            line = QStringLiteral("table ") + quoted(op.format) + u' ' + quoted(op.text) +
                   (op.flag ? QStringLiteral(" keep") : QString());
            break;
        case PageOpKind::Rule: line = QStringLiteral("rule %1 %2").arg(num(op.n[0]), num(op.n[1])); break;
        case PageOpKind::Line:
            line = QStringLiteral("line %1 %2 %3 %4").arg(num(op.n[0]), num(op.n[1]), num(op.n[2]), num(op.n[3]));
            break;
        case PageOpKind::Rect:
            line = QStringLiteral("rect %1 %2 %3 %4").arg(num(op.n[0]), num(op.n[1]), num(op.n[2]), num(op.n[3]));
            break;
        case PageOpKind::TableBorder: line = QStringLiteral("border ") + num(op.n[0]); break;
        case PageOpKind::BreakIfBelow:
            line = QStringLiteral("if y > ") + num(op.n[0]) +
                   (op.keep ? QStringLiteral(" or end > ") + num(op.n[1]) : QString());
            break;
        case PageOpKind::MarkLine: line = QStringLiteral("markline"); break;
        case PageOpKind::LeftEdge: line = QStringLiteral("left ") + num(op.n[0]); break;
        case PageOpKind::PageHead: line = QStringLiteral("pagehead"); break;
        }
        // The replacement covers the whole line, including quoted text and table bodies.
        line.replace(pageNumberToken(), QStringLiteral("{page}"));
        out << indent + line;
        // Sub-documents are dumped right after their operation, two spaces deeper. The keep part
        // follows a "then" line at the parent's indent.
        if (op.block)
            op.block->dumpInto(out, indent + QStringLiteral("  "));
        if (op.keep) {
            out << indent + QStringLiteral("then");
            op.keep->dumpInto(out, indent + QStringLiteral("  "));
        }
    }
}

}  // namespace tcpsrv
