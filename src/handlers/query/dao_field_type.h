#pragma once
#include <QString>

namespace tcpsrv {

// A column described the way a database file's table definitions describe a field: the
// DAO field type code (1 Boolean ... 20 Decimal), its size in bytes (characters for
// Text) and, for Decimal, precision and scale.
struct DaoField {
    int type = 0;
    int size = 0;
    int precision = 0;
    int scale = 0;
};

// The field an SQLite declared column type stands for ("INTEGER" Long, "VARCHAR(20)"
// Text 20, "TEXT" Memo, "DATETIME" Date, "NUMERIC(12,2)" Decimal 12,2, ...).
DaoField daoFieldForDeclaredType(const QString& declaredType);

// The type text of the SCHEMA listing: "Boolean", "Long", "Text", "Decimal12,2", ...,
// "Type:" and the code for codes without a name.
QString daoTypeText(const DaoField& field);

}  // namespace tcpsrv
