/*
 * Parses the table format strings and table bodies that the page documents lay out.
 * parseTableFormat turns a format such as "<2150|^650|>850" into aligned columns, and width() sums
 * them. parseTableBody splits a body into rows of exactly as many cells as there are columns.
 */
#include "printing/page_table_format.h"

namespace tcpsrv {

qint64 TableFormat::width() const {
    qint64 sum = 0;
    for (const TableColumn& c : columns)
        sum += c.width;
    return sum;
}

bool parseTableFormat(const QString& format, TableFormat* out, QString* error) {
    // The output is cleared first, so on any failure the caller never sees a partial column list.
    out->columns.clear();
    QString text = format.trimmed();
    if (text.endsWith(u';'))
        text.chop(1);
    if (text.isEmpty()) {
        if (error)
            *error = QStringLiteral("empty table format");
        return false;
    }
    // Each "|" piece becomes one column. An empty piece has no width, so it fails below.
    const QStringList specs = text.split(u'|');
    for (const QString& raw : specs) {
        const QString spec = raw.trimmed();
        TableColumn column;
        int start = 0;
        if (!spec.isEmpty()) {
            switch (spec.front().unicode()) {
            case '<': column.align = CellAlign::Left; start = 1; break;
            case '^': column.align = CellAlign::Center; start = 1; break;
            case '>': column.align = CellAlign::Right; start = 1; break;
            default: break;
            }
        }
        bool ok = false;
        const QString digits = spec.mid(start);
        column.width = digits.toInt(&ok);
        // The `!ok` test comes first, so front() is never reached on an empty digit string such as
        // the spec "<". The sign checks reject "+5" and "-5", which toInt would otherwise take as
        // numbers.
        if (!ok || column.width <= 0 || digits.front() == u'+' || digits.front() == u'-') {
            if (error)
                *error = QStringLiteral("bad table column \"%1\" in \"%2\"").arg(raw, format);
            out->columns.clear();
            return false;
        }
        out->columns.push_back(column);
    }
    return true;
}

std::vector<QStringList> parseTableBody(const QString& body, int columns, QChar columnSeparator) {
    std::vector<QStringList> rows;
    QString text = body;
    if (text.endsWith(u';'))
        text.chop(1);
    // Only a truly empty body gives no rows. A body of just ";" chops to empty text but still
    // yields one row of empty cells.
    if (text.isEmpty() && body.isEmpty())
        return rows;
    for (const QString& rowText : text.split(u';')) {
        QStringList cells = rowText.split(columnSeparator);
        // Rows are padded or cut to `columns` cells. With 3 columns, "a|b;c" gives ["a","b",""]
        // and ["c","",""].
        while (cells.size() < columns)
            cells << QString();
        while (cells.size() > columns)
            cells.removeLast();
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace tcpsrv
