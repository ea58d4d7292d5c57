#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tcpsrv {

// One page document of the page channel: the layout operations of one print job, in the
// order the ticket wrote them. Positions and widths are twips (1/1440 inch), font sizes
// points, line spacing percent of single spacing. The operations are pure data; the
// layout engine (page_layout.h) places them and the renderer draws the result.
class PageDocument;

enum class PageOpKind {
    DocName,        // text: the name the spooler lists
    StartDoc,
    EndDoc,
    NewPage,
    FontName,       // text
    FontSize,       // number: points
    FontBold,       // flag
    FontUnderline,  // flag
    Align,          // number: 0 left, 6 centred
    LineSpacing,    // number: percent
    ExtraSpacing,   // number: added to the height of every table row
    Spacing,        // number: twips added below every line of text
    SetX,           // number
    SetY,           // number
    MoveY,          // number: relative move of the current Y
    MinY,           // number: the current Y becomes at least this value
    Text,           // text: written at the current position; CR LF ends a line
    Paragraph,      // text: written and the line ended
    Table,          // format, text (body), flag (the add-table fourth argument)
    Rule,           // x1, x2: a horizontal line at the current Y
    Line,           // x1, y1, x2, y2
    Rect,           // x1, y1, x2, y2
    TableBorder,    // number: border code of the following tables
    BreakIfBelow,   // limit, bottom: when the current Y is greater than the limit, or the kept
                    // content would end below the bottom, the block is laid out; then the content
    MarkLine,       // the printer line at the current Y takes the colour of the device font in
                    // effect (red or black); nothing is written and the position stays
    LeftEdge,       // number: where X returns after a line end or a table
    PageHead,       // block: laid out at the top of every page the layout starts by itself
};

struct PageOp {
    PageOpKind kind;
    QString text;
    QString format;
    double n[4] = {0, 0, 0, 0};
    bool flag = false;
    std::shared_ptr<const PageDocument> block;
    std::shared_ptr<const PageDocument> keep;
};

class PageDocument {
public:
    static constexpr int kAlignLeft = 0;
    static constexpr int kAlignCenter = 6;
    // In a text or table body, replaced by the number of the page it lands on.
    static QString pageNumberToken();

    void docName(const QString& name) { push(PageOpKind::DocName, name); }
    void startDoc() { push(PageOpKind::StartDoc); }
    void endDoc() { push(PageOpKind::EndDoc); }
    void newPage() { push(PageOpKind::NewPage); }
    void fontName(const QString& name) { push(PageOpKind::FontName, name); }
    void fontSize(double points) { push(PageOpKind::FontSize, {}, points); }
    void bold(bool on) { pushFlag(PageOpKind::FontBold, on); }
    void underline(bool on) { pushFlag(PageOpKind::FontUnderline, on); }
    void align(int code) { push(PageOpKind::Align, {}, code); }
    void lineSpacing(double percent) { push(PageOpKind::LineSpacing, {}, percent); }
    void extraSpacing(double value) { push(PageOpKind::ExtraSpacing, {}, value); }
    void spacing(double twips) { push(PageOpKind::Spacing, {}, twips); }
    void setX(double x) { push(PageOpKind::SetX, {}, x); }
    void setY(double y) { push(PageOpKind::SetY, {}, y); }
    void moveY(double dy) { push(PageOpKind::MoveY, {}, dy); }
    void minY(double y) { push(PageOpKind::MinY, {}, y); }
    void text(const QString& text) { push(PageOpKind::Text, text); }
    void paragraph(const QString& text) { push(PageOpKind::Paragraph, text); }
    void table(const QString& format, const QString& body, bool fourth = false);
    void rule(double x1, double x2);
    void line(double x1, double y1, double x2, double y2);
    void rect(double x1, double y1, double x2, double y2);
    void tableBorder(int code) { push(PageOpKind::TableBorder, {}, code); }
    // When the current Y is greater than `limit` at this point, `block` is laid out here.
    // With `keep`, the block is also laid out when `keep` would end below `bottom`; `keep`
    // follows in either case (a row that must fit inside a frame).
    void breakIfBelow(double limit, PageDocument block);
    void breakIfBelow(double limit, PageDocument block, PageDocument keep, double bottom);
    // The colour mark of a slip printer: the printer line at the current Y prints in the
    // colour of the current device font ("8 cpi (RED)" red, "8 cpi" black) until another
    // mark; the position does not move, so the row written next keeps its own band.
    void markLine() { push(PageOpKind::MarkLine); }
    // The left edge X returns to after a line end or a table (the form's offset); X moves there.
    void leftEdge(double x) { push(PageOpKind::LeftEdge, {}, x); }
    // The heading block of continuation pages: every page the layout starts because the
    // previous one is full begins with `block`, laid out with the style in effect at that
    // point saved and restored around it.
    void pageHead(PageDocument block);

    // The column separator of table bodies: "|" on the print forms, "#" in the report preview.
    void setColumnSeparator(QChar separator) { columnSeparator_ = separator; }
    QChar columnSeparator() const { return columnSeparator_; }

    const std::vector<PageOp>& ops() const { return ops_; }
    // Adds an operation as it is (a document read back from the ticket spool).
    void append(PageOp op) { ops_.push_back(std::move(op)); }
    bool empty() const { return ops_.empty(); }
    // The name in effect when the document starts ("" when none was set).
    QString name() const;

    // One readable line per operation (blocks indented), for logs and tests.
    QStringList dump() const;

private:
    void push(PageOpKind kind, const QString& text = {}, double n0 = 0);
    void pushFlag(PageOpKind kind, bool on);
    void dumpInto(QStringList& out, const QString& indent) const;

    std::vector<PageOp> ops_;
    QChar columnSeparator_ = u'|';
};

}  // namespace tcpsrv
