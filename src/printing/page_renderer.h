#pragma once
#include <QImage>
#include <QString>
#include <vector>
#include "printing/page_layout.h"

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace tcpsrv {

// The one painter of the page channel: draws laid-out pages on a printer, a PDF file, a
// preview or an image. Twips are mapped to the device's resolution.

// Draws one page with the painter's origin at the top-left corner of the printable area.
void paintPage(QPainter& painter, const LaidOutPage& page, double dpiX, double dpiY);

// The paper a document needs: the page width and the height of its longest page plus a
// short feed, so roll printers cut right after the ticket.
QSizeF paperSizeTwips(const LaidOutDocument& doc);

// Prints every page on an open paged device (a QPrinter, a QPdfWriter, the printer of a
// print preview). Sets the device's page size to paperSizeTwips and its margins to 0.
bool paintDocument(const LaidOutDocument& doc, QPagedPaintDevice& device, QString* error);

bool renderToPdf(const LaidOutDocument& doc, const QString& file, QString* error);
// Sends the document to the system printer of that exact name; the spooler lists it
// under the document's name.
bool renderToPrinter(const LaidOutDocument& doc, const QString& printerName, QString* error);
// One white image per page, each cut to the page's used height.
std::vector<QImage> renderToImages(const LaidOutDocument& doc, int dpi = 203);

}  // namespace tcpsrv
