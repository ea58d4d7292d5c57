#pragma once
#include <QString>
#include <QStringList>

namespace tcpsrv {

// The fields of a row line of an export file: split at the commas outside quoted text
// literals (a text may hold a comma). False when a quote is not closed.
bool splitRowLine(const QString& line, QStringList* fields);

// The SQL value of one field: empty gives NULL; a field that begins with "#" has every "#"
// turned into "'" (a date between "#" signs); the result must be one literal: a quoted
// text (quotes inside doubled), a number or NULL. False with `reason` otherwise.
bool rowFieldLiteral(const QString& field, QString* literal, QString* reason);

}  // namespace tcpsrv
