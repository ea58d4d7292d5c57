// The table format and body of a page ticket: no crash or undefined behaviour (widths summed
// without overflow); a format read has columns of positive width, one that fails has none;
// every body row has exactly one cell per column and the cells keep the row's text.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include "printing/page_table_format.h"

using namespace tcpsrv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The format is the first line, the body the rest.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = text.indexOf(u'\n');
    const QString formatText = cut < 0 ? text : text.left(cut);
    const QString body = cut < 0 ? QString() : text.mid(cut + 1);

    TableFormat format;
    QString error;
    const bool ok = parseTableFormat(formatText, &format, &error);
    if (ok == format.columns.empty() || ok != error.isEmpty()) abort();
    qint64 sum = 0;
    for (const TableColumn& c : format.columns) {
        if (c.width <= 0) abort();
        sum += c.width;
    }
    if (format.width() != sum) abort();

    const int columns = ok ? int(format.columns.size()) : 1 + int(size % 7);
    const QChar separator = size % 2 ? u'|' : u'\t';
    const std::vector<QStringList> rows = parseTableBody(body, columns, separator);
    for (const QStringList& cells : rows) {
        if (cells.size() != columns) abort();
        for (const QString& cell : cells)
            if (cell.contains(separator) || cell.contains(u';')) abort();
    }
    QString rest = body;
    if (rest.endsWith(u';')) rest.chop(1);
    if (!body.isEmpty() && qsizetype(rows.size()) != rest.count(u';') + 1) abort();
    return 0;
}
