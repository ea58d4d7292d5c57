#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace tcpsrv {

// The add-table format string: columns separated by "|", each an optional alignment
// character ("<" left, "^" centred, ">" right; none is left) followed by the width in
// twips; a trailing ";" ends the format. "<2800|^850;" is a left column of 2800 twips and
// a centred one of 850.
enum class CellAlign { Left, Center, Right };

struct TableColumn {
    CellAlign align = CellAlign::Left;
    int width = 0;
};

struct TableFormat {
    std::vector<TableColumn> columns;
    // The sum of the column widths (64 bits: many wide columns cannot overflow it).
    qint64 width() const;
};

// False with `error` set when a column has no width or a character other than the
// alignment marks and digits.
bool parseTableFormat(const QString& format, TableFormat* out, QString* error = nullptr);

// The body: cells separated by `columnSeparator`, rows ended by ";" (the last ";" may be
// missing). Every row gets exactly `columns` cells: missing ones are empty, cells beyond
// the last column are dropped.
std::vector<QStringList> parseTableBody(const QString& body, int columns, QChar columnSeparator = u'|');

}  // namespace tcpsrv
