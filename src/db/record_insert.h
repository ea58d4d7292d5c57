#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include "db/bound_sql.h"
#include "db/db_kind.h"

namespace tcpsrv {

class DbConnection;

// The SQL values of record fields: text as a text literal, dates as the kind's date literal
// (NULL when not a date), numbers in plain decimal from their leading numeric value.
QString textValue(const QString& value);
QString dateValue(const QVariant& value, const DbKind& kind);
QString numberValue(double value);
QString numberValue(const QString& text);

// "INSERT INTO table ( c1, c2 ) VALUES ( v1, v2) ", the values' literals apart from the text.
BoundSql insertSql(const QString& table, const QStringList& columns, const QStringList& values);
// Several rows in one statement: "INSERT INTO table ( c1, c2 ) VALUES ( v1, v2), ( w1, w2) ".
using SqlRow = std::vector<SqlValue>;
BoundSql insertRowsSql(const QString& table, const QStringList& columns, const std::vector<SqlRow>& rows);

// Runs an INSERT on `conn`, then reads the identity of the new row into `rno` when given
// (the identity read is a round trip of its own on most backends: ask only when it is used).
// A failure is reported under `procedure`; false then.
bool executeInsert(DbConnection& conn, const BoundSql& sql, const QString& procedure, qint64* rno);

// insertSql run by executeInsert.
bool insertRecord(DbConnection& conn, const QString& table, const QStringList& columns, const QStringList& values,
                  const QString& procedure, qint64* rno);

}  // namespace tcpsrv
