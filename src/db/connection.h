#pragma once
#include "db/backend_route.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>
#include "core/failure.h"
#include "db/bound_sql.h"

namespace tcpsrv {

// The three classes a column falls into for the record stream's type segment.
enum class ColumnClass { Date, Text, Number };

// A forward-only result read one row at a time; nothing beyond the current row is held.
class DbResult {
public:
    virtual ~DbResult() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual ColumnClass columnClass(int column) const = 0;
    // The database's own name of the column type ("varchar", "DATETIME", ...).
    virtual QString columnTypeName(int column) const = 0;
    // Moves to the next row. False at the end, or on a failure (then failure() is set).
    virtual bool next() = 0;
    virtual bool isNull(int column) const = 0;
    // QString, qlonglong, double, QDateTime (Date columns) or QByteArray; null QVariant for null.
    virtual QVariant value(int column) const = 0;
    virtual Failure failure() const = 0;

    // Appends the value's text as a record stream carries it: nothing for null; a value of a
    // Date column as "YYYY/MM/DD", or "YYYY/MM/DD HH:mm:SS" when the time is not midnight;
    // anything else as text() gives it. Delimiters in the value are left as they are. The
    // backends override it to write straight from the database's own buffers.
    virtual void appendStreamText(int column, QString& out) const;
    // The same text appended as Big5 bytes, the wire's code page.
    virtual void appendStreamBytes(int column, QByteArray& out) const;

    // Convenience: the value's ordinary text ("" for null), and by column name. A backend may
    // give it without making the value first.
    virtual QString text(int column) const;
    int columnIndex(QStringView name) const;  // case-insensitive; -1 when absent
    int columnIndex(QLatin1StringView name) const;
    QVariant value(const QString& name) const;
    QString text(const QString& name) const;

    // The ordinary text of a value as value() gives it ("" for null).
    static QString textOf(const QVariant& value);

private:
    // The column names with a hash that ignores case, made at the first look-up by name:
    // a row is read field by field by name, so the names are compared only on a hash match.
    struct ColumnKey {
        std::size_t hash;
        QString name;
    };
    template <typename Name>
    int findColumn(Name name) const;
    mutable std::vector<ColumnKey> columnKeys_;
};

// Who a connection's application-log rows name: the user, the workstation and the program.
struct AppLogIdentity {
    QString userID;
    QString workstation;
    QString program = QStringLiteral("tcpsrv");
};

// One open database connection. Used by one thread at a time.
class DbConnection {
public:
    virtual ~DbConnection() = default;

    // Set by whoever opens the connection for the server; WriteAPLog and numbering use it.
    const AppLogIdentity& appLogIdentity() const { return identity_; }
    void setAppLogIdentity(AppLogIdentity identity) { identity_ = std::move(identity); }

    // The provider named by the connection string: "SQLOLEDB", "MSDASQL", "PostgreSQL",
    // "SQLite", "Microsoft.Jet.OLEDB.4.0", ...
    virtual QString providerName() const = 0;
    // The connection string as given (holds the password: never log it unmasked).
    virtual QString connectionString() const = 0;
    // The "Data Source" property: server name or database file.
    virtual QString dataSource() const = 0;

    // Runs a statement that yields rows. nullptr with `failure` set when it fails or
    // yields no result set.
    virtual std::unique_ptr<DbResult> query(const QString& sql, Failure* failure) = 0;
    // The same for a statement whose result may be large (a client's SELECT): the backend may
    // read it in batches. Same rows, values and failures as query().
    virtual std::unique_ptr<DbResult> queryLarge(const QString& sql, Failure* failure) { return query(sql, failure); }
    // Runs a statement; `rowsAffected` gets the count, -1 when the database does not tell.
    virtual bool execute(const QString& sql, qint64* rowsAffected, Failure* failure) = 0;
    // The same two for a statement whose values travel apart from its text: a backend that
    // binds values prepares the text once for all of them; the others run it inlined.
    virtual std::unique_ptr<DbResult> queryBound(const BoundSql& sql, Failure* failure) {
        return query(sql.inlined(), failure);
    }
    virtual bool executeBound(const BoundSql& sql, qint64* rowsAffected, Failure* failure) {
        return execute(sql.inlined(), rowsAffected, failure);
    }

    virtual bool begin(Failure* failure) = 0;
    // A transaction whose commit returns once the database has it, without waiting for the
    // disk where the backend can (see db/deferred_commits.h), for a request that is durable
    // elsewhere already; elsewhere the same as begin().
    virtual bool beginDeferredSync(Failure* failure) { return begin(failure); }
    virtual bool commit(Failure* failure) = 0;
    virtual bool rollback(Failure* failure) = 0;

    // The identity value of the last inserted row on this connection.
    virtual bool lastIdentity(qint64* id, Failure* failure) = 0;

    // True once the connection was found broken (lost server); it is reopened then.
    virtual bool isBroken() const = 0;

    // True while a transaction is open on the connection (work joins it instead of nesting).
    virtual bool inTransaction() const { return false; }

    // True when the open transaction can only be rolled back (PostgreSQL after a failed
    // statement: its COMMIT would roll back without an error).
    virtual bool transactionFailed() const { return false; }

    // True when one INSERT may carry several rows ("VALUES ( ... ), ( ... )").
    virtual bool multiRowInsert() const { return false; }

private:
    AppLogIdentity identity_;
};

// Opens a connection from an OLE DB style connection string ("Provider=...;Data Source=...").
// Connect time-out 10 s, no command time-out. On failure writes the error block under
// "ConnectADO" and returns false.
bool ConnectADO(const QString& connectionString, std::unique_ptr<DbConnection>* connection,
                Failure* failure = nullptr, const OdbcDrivers& drivers = {});

// The connection string with every password value replaced by "****", for logs and screens.
QString maskConnectionString(const QString& connectionString);

}  // namespace tcpsrv
