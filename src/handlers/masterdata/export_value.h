#pragma once
#include <QString>

namespace tcpsrv {

class DbResult;

// How the export file writes a value of a column: text as an SQL text literal, dates as a
// quoted 'YYYY/MM/DD hh:mm:ss' or NULL, numbers in plain decimal (null as 0), anything
// else (booleans, bytes) in its text form.
enum class ExportKind { Text, Date, Number, Other };

// The kind of a column, from the class and the type name the backend reports.
ExportKind exportKindOf(const DbResult& result, int column);

// Appends the current row's value of `column` as the export file writes it.
void appendExportValue(const DbResult& result, int column, ExportKind kind, QString& out);

}  // namespace tcpsrv
