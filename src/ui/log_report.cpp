#include "ui/log_report.h"

#include "ui/report_pages.h"

namespace tcpsrv {
namespace {

// "#" parts the cells and ";" ends a row; inside a cell they become their full-width forms.
QString cell(QString text) {
    text.replace(QLatin1Char('#'), QChar(0xFF03));
    text.replace(QLatin1Char(';'), QChar(0xFF1B));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

}  // namespace

PageDocument logGridDocument(const std::deque<Console::Row>& rows) {
    PageDocument doc = startReportDocument(QStringLiteral("LOG列印"));
    const QString format = QStringLiteral("^2300|^1500|<5200;");
    const QStringList header = Console::headerTexts();
    QString body = cell(header[0]) + QLatin1Char('#') + cell(header[1]) + QLatin1Char('#') + cell(header[2]) + QLatin1Char(';');
    for (const Console::Row& row : rows)
        body += cell(Console::timeText(row.time)) + QLatin1Char('#') + cell(row.kind) + QLatin1Char('#') + cell(row.text) +
                QLatin1Char(';');
    doc.table(format, body);
    doc.endDoc();
    return doc;
}

}  // namespace tcpsrv
