#pragma once
#include <QDateTime>
#include <QImage>
#include <QString>
#include "printing/page_document.h"
#include "printing/page_layout.h"

class QPainter;

namespace tcpsrv {

// The report preview's sheet: A4 portrait with the preview's margins, in twips.
struct ReportSheet {
    static constexpr double kWidth = 11906;
    static constexpr double kHeight = 16838;
    static constexpr double kLeftMargin = 1440;
    static constexpr double kRightMargin = 1440;
    static constexpr double kTopMargin = 1200;
    static constexpr double kBottomMargin = 1000;
};

// What every page of a report carries besides its body.
struct ReportDecoration {
    QString customerName;  // INI CustName
    QString header;        // the report title (fvHeader)
    QString programId;     // fvProgID
    QDateTime printTime;
    QImage logo;           // null: no logo
};

// A report laid out on its sheets: each page holds the body moved inside the margins and
// the page decoration; the logo is drawn by paintReportPage.
struct ReportPages {
    LaidOutDocument document;
    QImage logo;
};

// The font of the report preview.
QString reportFontName();

// A document started the way the preview's layout control is set up: Kai-style font
// 10 pt, line spacing 120, table border 7, table columns separated by "#".
PageDocument startReportDocument(const QString& name = QString());

// Lays out the body on the sheet and adds the page decoration to every page.
ReportPages layoutReport(const PageDocument& body, const ReportDecoration& decoration);

// Draws page `index` with the painter's origin at the sheet's top-left corner.
void paintReportPage(QPainter& painter, const ReportPages& pages, int index, double dpiX, double dpiY);

// The logo of LogoFile: a null image when the name is empty, the file is missing or is
// not a picture.
QImage loadLogo(const QString& logoFile);

}  // namespace tcpsrv
