/*
 * Maps an SQLite declared column type to a DAO field code and size by looking for keywords in the
 * upper-cased type name, and turns such a field back into the type text of the SCHEMA listing. The
 * declared type is split into a base name and up to two numbers in parentheses. The keyword tests
 * then run in a fixed order, and the first one that matches wins.
 */
#include "handlers/query/dao_field_type.h"

#include <QRegularExpression>

namespace tcpsrv {
namespace {

enum DaoType {
    dbBoolean = 1, dbByte = 2, dbInteger = 3, dbLong = 4, dbCurrency = 5, dbSingle = 6, dbDouble = 7,
    dbDate = 8, dbText = 10, dbLongBinary = 11, dbMemo = 12, dbGUID = 15, dbBigInt = 16, dbDecimal = 20,
};

constexpr int kDefaultTextSize = 255;
constexpr int kDefaultPrecision = 18;

}  // namespace

DaoField daoFieldForDeclaredType(const QString& declaredType) {
    // Captures the base name (no "("), an optional first number and an optional second one;
    // "decimal(12, 2)" gives "DECIMAL", 12 and 2.
    static const QRegularExpression shape(QStringLiteral(R"(^\s*([^(]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    const QRegularExpressionMatch m = shape.match(declaredType.toUpper());
    // Text that does not fit the shape, such as "VARCHAR(20" without its ")", uses the whole
    // trimmed text as the base and has no length.
    const QString base = m.hasMatch() ? m.captured(1) : declaredType.toUpper().trimmed();
    const bool hasLength = m.hasMatch() && !m.captured(2).isEmpty();
    const int first = hasLength ? m.captured(2).toInt() : 0;
    // A missing second number reads as 0, since an empty capture converts to 0.
    const int second = m.hasMatch() ? m.captured(3).toInt() : 0;
    auto has = [&](const char* word) { return base.contains(QLatin1String(word)); };

    // The order follows SQLite's own affinity rules, with the common type names first.
    if (has("BOOL") || base == QLatin1String("BIT")) return {dbBoolean, 1};
    // INT is tested before CHAR and the others, so any name containing it, such as "POINT",
    // becomes Long.
    if (has("INT")) {
        if (has("BIG") || base == QLatin1String("INT8")) return {dbBigInt, 8};
        if (has("SMALL") || base == QLatin1String("INT2")) return {dbInteger, 2};
        if (has("TINY")) return {dbByte, 1};
        return {dbLong, 4};
    }
    if (has("GUID") || has("UUID") || has("UNIQUEIDENTIFIER")) return {dbGUID, 16};
    // "VARCHAR(20)" gives Text 20, a bare "CHAR" gives Text 255, and "TEXT" or "CLOB" without a
    // length gives Memo with size 0.
    if (has("CHAR") || has("CLOB") || has("TEXT")) {
        if (hasLength) return {dbText, first};
        if (has("CHAR")) return {dbText, kDefaultTextSize};
        return {dbMemo, 0};
    }
    if (has("DATE") || has("TIME")) return {dbDate, 8};
    // An empty base, meaning no declared type at all, is taken as long binary.
    if (base.isEmpty() || has("BLOB") || has("BINARY") || has("IMAGE")) return {dbLongBinary, 0};
    if (has("MONEY") || has("CURRENCY")) return {dbCurrency, 8};
    if (has("SINGLE") || base == QLatin1String("FLOAT4")) return {dbSingle, 4};
    // "FLOA" also catches FLOAT after the FLOAT4 test above.
    if (has("REAL") || has("FLOA") || has("DOUB")) return {dbDouble, 8};
    if (has("DEC") || has("NUMERIC")) {
        // "NUMERIC(12,2)" gives Decimal with 16 bytes, precision 12 and scale 2; a bare "NUMERIC"
        // gives 18,0.
        return {dbDecimal, 16, hasLength ? first : kDefaultPrecision, hasLength ? second : 0};
    }
    // An unmatched name such as "JSON" gives code 0, which daoTypeText shows as "Type:0".
    return {0, 0};
}

QString daoTypeText(const DaoField& field) {
    switch (field.type) {
    case dbBoolean: return QStringLiteral("Boolean");
    case dbByte: return QStringLiteral("Byte");
    case dbInteger: return QStringLiteral("Integer");
    case dbLong: return QStringLiteral("Long");
    case dbCurrency: return QStringLiteral("Currency");
    case dbSingle: return QStringLiteral("Single");
    case dbDouble: return QStringLiteral("Double");
    case dbDate: return QStringLiteral("Date");
    case dbText: return QStringLiteral("Text");
    case dbLongBinary: return QStringLiteral("OLE");
    case dbMemo: return QStringLiteral("Memo");
    case dbGUID: return QStringLiteral("GUID");
    case dbBigInt: return QStringLiteral("Big Int");
    case dbDecimal:
        return QStringLiteral("Decimal") + QString::number(field.precision) + QLatin1Char(',') +
               QString::number(field.scale);
    default: break;
    }
    return QStringLiteral("Type:") + QString::number(field.type);
}

}  // namespace tcpsrv
