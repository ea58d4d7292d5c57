/*
 * Holds the shared parts of the database layer: DbResult's default text conversions and column
 * lookup by name, and ConnectADO, which routes a connection string to a backend and opens it.
 * Values become text through textOf; the stream methods write dates in a fixed form and otherwise
 * fall back to textOf, and appendStreamBytes re-encodes that text as Big5. Lookup by name builds a
 * table of case-folded hashes on first use and reuses it for every later lookup on the same
 * result.
 */
#include "db/connection.h"

#include "core/date_format.h"
#include "core/logs.h"
#include "core/text_codec.h"
#include "db/backend_route.h"
#include "db/connection_string.h"
#include "db/db_failure.h"
#include "db/odbc_connection.h"
#include "db/pg_connection.h"
#include "db/sqlite_connection.h"
#include "db/value_text.h"

namespace tcpsrv {

QString DbResult::text(int column) const { return textOf(value(column)); }

QString DbResult::textOf(const QVariant& v) {
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime when = v.toDateTime();
        // A value at exactly midnight is written as a date alone, any other time as date and time.
        return when.time() == QTime(0, 0) ? storedDateText(when.date()) : storedDateTimeText(when);
    }
    if (v.typeId() == QMetaType::Double) return numberText(v.toDouble());
    return v.toString();
}

void DbResult::appendStreamText(int column, QString& out) const {
    if (isNull(column)) return;
    const QVariant v = value(column);
    if (columnClass(column) == ColumnClass::Date && v.typeId() == QMetaType::QDateTime) {
        const QDateTime when = v.toDateTime();
        const QDate date = when.date();
        const QTime time = when.time();
        // An invalid value, or a year outside 1 to 9999, falls through to textOf instead.
        if (when.isValid() && date.year() >= 1 && date.year() <= 9999) {
            appendStreamDate(out, {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                                   time.msec()});
            return;
        }
    }
    out.append(textOf(v));
}

void DbResult::appendStreamBytes(int column, QByteArray& out) const {
    // Builds the text first and then encodes it; backends may override this to skip that step.
    QString text;
    appendStreamText(column, text);
    appendBig5(out, text);
}

namespace {

template <typename Name>
std::size_t caseFoldedHash(Name name) {
    std::size_t hash = 0;
    for (const auto c : name) {
        const char16_t u = QChar(c).unicode();
        // ASCII letters are folded by adding 32 and other units by QChar::toCaseFolded, so the
        // hash of a column name matches that of the same name in another case and in either view
        // type.
        hash = hash * 31 + (u < 0x80 ? (u >= 'A' && u <= 'Z' ? u + 32 : u) : QChar::toCaseFolded(char32_t(u)));
    }
    return hash;
}

}  // namespace

template <typename Name>
int DbResult::findColumn(Name name) const {
    // Built once per result; a result with no columns leaves it empty, so it is tried again at
    // each lookup.
    if (columnKeys_.empty()) {
        const int count = columnCount();
        columnKeys_.reserve(count);
        for (int i = 0; i < count; ++i) {
            QString column = columnName(i);
            columnKeys_.push_back(ColumnKey{caseFoldedHash(QStringView(column)), std::move(column)});
        }
    }
    const std::size_t hash = caseFoldedHash(name);
    for (std::size_t i = 0; i < columnKeys_.size(); ++i)
        if (columnKeys_[i].hash == hash && columnKeys_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

int DbResult::columnIndex(QStringView name) const { return findColumn(name); }
int DbResult::columnIndex(QLatin1StringView name) const { return findColumn(name); }

QVariant DbResult::value(const QString& name) const {
    const int column = columnIndex(name);
    // An unknown name gives a null QVariant, just as a null value does.
    return column < 0 ? QVariant() : value(column);
}

QString DbResult::text(const QString& name) const {
    const int column = columnIndex(name);
    return column < 0 ? QString() : text(column);
}

bool ConnectADO(const QString& connectionString, std::unique_ptr<DbConnection>* connection, Failure* failure,
                const OdbcDrivers& drivers) {
    // Cleared first, so on any failure the caller holds no connection.
    connection->reset();
    Failure f;
    const BackendRoute route = routeConnectionString(connectionString, drivers);
    const QString provider = ConnectionString(connectionString).provider();
    switch (route.backend) {
    case BackendRoute::Backend::Sqlite:
        *connection = SqliteConnection::open(route.dataSource, connectionString, provider, &f);
        break;
    case BackendRoute::Backend::Postgres:
        *connection = PgConnection::open(connectionString, &f);
        break;
    case BackendRoute::Backend::Odbc:
        *connection = OdbcConnection::open(route.odbcString, connectionString, provider, route.dataSource, &f);
        break;
    case BackendRoute::Backend::Unsupported:
        f = dbFailure(route.reason);
        break;
    }
    if (*connection) return true;
    // A generic failure stands in when the backend returned nothing and set no failure.
    if (!f.isSet()) f = dbFailure(QStringLiteral("The database could not be opened."));
    // Logged before the failure is handed back to the caller.
    ErrLog(QStringLiteral("ConnectADO"), f);
    setFailure(failure, f);
    return false;
}

QString maskConnectionString(const QString& connectionString) { return ConnectionString(connectionString).masked(); }

}  // namespace tcpsrv
