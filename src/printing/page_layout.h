#pragma once
#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>
#include "printing/page_document.h"

namespace tcpsrv {

// The printable area the layout fills, in twips. The default is the receipt and slip
// printers' page: about 72.7 mm wide, room for the 3800-twip frame of the order ticket with
// the largest receipt offset (300) and its line; as long as an A4 sheet (roll printers cut
// after the last line anyway).
struct PageGeometry {
    double width = 4120;
    double height = 16838;
};

struct PageItem {
    enum class Kind { Text, Line, Rect };
    Kind kind = Kind::Text;
    QPointF at;     // text: left end of the baseline
    QString text;
    QFont font;
    bool red = false;
    QLineF line;
    QRectF rect;
};

struct LaidOutPage {
    std::vector<PageItem> items;
    double bottom = 0;  // lowest point used
};

struct LaidOutDocument {
    QString name;
    PageGeometry geometry;
    std::vector<LaidOutPage> pages;
    bool buzzer = false;      // the document wrote "C" in the device font "control"
    double finalX = 0, finalY = 0;
    QStringList problems;     // operations that could not be laid out (bad table formats)
};

// Places the operations the way the tickets rely on: text and paragraphs advance Y by the
// line height (the font's measured line spacing times the line spacing percent, plus the
// spacing value); X returns to the left edge after a line end; centred text is centred on
// the page width; a table starts at the current position whatever the alignment, wraps
// text inside its cells (a cell starting with a marker such as " -> " hangs its further
// lines under the first character after it), draws the border of the current border code
// and leaves Y below itself; text or a row that does not fit continues on a new page,
// which starts with the document's page head. A colour mark changes the printer line's
// colour without moving. Each document starts from the print form's load state:
// `baseFont` at 10 points, left aligned, single spacing, border 10.
// Needs a QGuiApplication (font metrics).
LaidOutDocument layoutDocument(const PageDocument& doc, const QString& baseFont,
                               const PageGeometry& geometry = PageGeometry());

}  // namespace tcpsrv
