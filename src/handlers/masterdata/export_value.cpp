/*
 * Turns a column value of the current result row into the text the export file writes.
 * exportKindOf picks a kind once per column from the column class and the type name.
 * appendExportValue then formats each value by that kind. The Number class is split further by
 * type name, so non-numeric types end up as Other.
 */
#include "handlers/masterdata/export_value.h"

#include <QDateTime>
#include "core/date_format.h"
#include "core/numeric_text.h"
#include "db/connection.h"
#include "db/quoting.h"
#include "db/value_text.h"

namespace tcpsrv {

namespace {

// Type names of the "number" class of the record stream that are not numbers.
bool isNonNumericType(const QString& typeName) {
    // Matching is by lower-cased substring: "VARBINARY" contains "binary" and gives Other, while
    // "bigint" matches none of the words.
    const QString t = typeName.toLower();
    for (const char* word : {"bool", "bit", "byte", "blob", "binary", "uuid", "guid", "json", "xml"})
        if (t.contains(QLatin1String(word))) return true;
    return false;
}

}  // namespace

ExportKind exportKindOf(const DbResult& result, int column) {
    switch (result.columnClass(column)) {
    case ColumnClass::Text: return ExportKind::Text;
    case ColumnClass::Date: return ExportKind::Date;
    case ColumnClass::Number: break;
    }
    return isNonNumericType(result.columnTypeName(column)) ? ExportKind::Other : ExportKind::Number;
}

void appendExportValue(const DbResult& result, int column, ExportKind kind, QString& out) {
    const bool null = result.isNull(column);
    switch (kind) {
    case ExportKind::Text:
        // A null text value becomes a quoted empty string, not NULL.
        out.append(QuotStr(null ? QString() : result.text(column)));
        return;
    case ExportKind::Date: {
        if (null) {
            out.append(QStringLiteral("NULL"));
            return;
        }
        const QVariant value = result.value(column);
        const QDateTime when = toDateTime(value);
        // A value that does not convert to a valid date-time is written as quoted text.
        if (when.isValid())
            out.append(u'\'' + when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + u'\'');
        else
            out.append(QuotStr(DbResult::textOf(value)));  // a stored text that is no date
        return;
    }
    case ExportKind::Number: {
        if (null) {
            // A null number is written as 0.
            out.append(u'0');
            return;
        }
        const QVariant value = result.value(column);
        // Double and Float go through double, strings and byte arrays through Val, and every other
        // type through toLongLong.
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: appendNumberText(out, value.toDouble()); return;
        case QMetaType::QString:
        case QMetaType::QByteArray: appendNumberText(out, Val(DbResult::textOf(value))); return;
        default: appendNumberText(out, value.toLongLong()); return;
        }
    }
    case ExportKind::Other:
        // A null Other value appends nothing, leaving the field empty.
        if (!null) out.append(result.text(column));
        return;
    }
}

}  // namespace tcpsrv
