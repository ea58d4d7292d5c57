#pragma once
#include <QRectF>
#include <QStringList>
#include "printing/page_layout.h"

namespace tcpsrv {

// The box a laid-out item covers, in twips: a text from its ascent to its descent over its
// advance; a line or a rectangle its bounds.
QRectF itemBox(const PageItem& item);

// The face that draws a text item is really bold (a bold face, not a regular one asked
// for bold).
bool drawnBold(const PageItem& item);

// The laid-out items, one line each, tab-separated: page (from 1), x, y, width, height
// (twips, rounded), font family, size in points, bold (1/0), colour (red/black), text.
// Lines and rectangles have "line" or "rect" as their font and no text. Stable for tests.
QStringList layoutText(const LaidOutDocument& doc);

}  // namespace tcpsrv
