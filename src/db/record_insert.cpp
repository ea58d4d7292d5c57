/*
 * Builds parameterised INSERT statements and runs them: insertSql turns each literal string into a
 * bound value and hands a single row to insertRowsSql, which writes the table and column head and
 * then one bracketed group per row through appendRow; executeInsert runs the statement and can
 * read back the new row's identity.
 */
#include "db/record_insert.h"

#include "core/logs.h"
#include "core/numeric_text.h"
#include "db/connection.h"
#include "db/quoting.h"
#include "db/value_text.h"

namespace tcpsrv {

QString textValue(const QString& value) { return QuotStr(value); }

QString dateValue(const QVariant& value, const DbKind& kind) { return QuotDate(value, kind); }

QString numberValue(double value) { return numberText(value); }

QString numberValue(const QString& text) { return numberText(Val(text)); }

namespace {

void appendRow(BoundSql& sql, const SqlRow& values) {
    sql.append(u"( ");
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) sql.append(u", ");
        // Each value goes in as a bound parameter, not as text; an empty row gives "( )".
        sql.bind(values[i]);
    }
    sql.append(u")");
}

}  // namespace

BoundSql insertSql(const QString& table, const QStringList& columns, const QStringList& values) {
    SqlRow row;
    row.reserve(size_t(values.size()));
    for (const QString& literal : values) row.push_back(SqlValue::fromLiteral(literal));
    return insertRowsSql(table, columns, {row});
}

BoundSql insertRowsSql(const QString& table, const QStringList& columns, const std::vector<SqlRow>& rows) {
    // Table and column names are joined in as given, unquoted.
    BoundSql sql(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" ( ") + columns.join(QStringLiteral(", ")) +
                 QStringLiteral(" ) VALUES "));
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) sql.append(u", ");
        appendRow(sql, rows[i]);
    }
    return sql.append(u" ");
}

bool executeInsert(DbConnection& conn, const BoundSql& sql, const QString& procedure, qint64* rno) {
    Failure failure;
    qint64 id = 0;
    // Because of short-circuiting, the identity is read only when rno is given and the statement
    // succeeded; whichever step fails fills the one Failure that is logged.
    if (!conn.executeBound(sql, nullptr, &failure) || (rno && !conn.lastIdentity(&id, &failure))) {
        ErrLogBox(procedure, failure);
        return false;
    }
    // rno is written only on success; a failing call leaves it as it was.
    if (rno) *rno = id;
    return true;
}

bool insertRecord(DbConnection& conn, const QString& table, const QStringList& columns, const QStringList& values,
                  const QString& procedure, qint64* rno) {
    return executeInsert(conn, insertSql(table, columns, values), procedure, rno);
}

}  // namespace tcpsrv
