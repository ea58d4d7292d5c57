#pragma once
#include <QByteArray>
#include <QImage>

namespace tcpsrv {

// A picture of a raw receipt ticket as an 80 mm printer prints it: the ESC/POS bytes are
// interpreted (initialise, print modes with double width and height for ASCII and Big5
// text, line spacing, feeds, the cut) and the Big5 text is drawn on a 42-column line at
// 180 dots per inch. Unknown commands are skipped.
QImage rawTicketPicture(const QByteArray& bytes);

}  // namespace tcpsrv
