#pragma once
#include <QSet>
#include <memory>
#include "db/connection.h"
#include "db/pg_statement_cache.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace tcpsrv {

class PgResult;
struct PgBoundCall;

// A PostgreSQL server through libpq. Rows of a query arrive one at a time (single-row mode);
// a large query outside a transaction is read as a COPY of its rows. A statement whose values
// travel apart from its text is prepared once per connection and run with each set of values.
class PgConnection final : public DbConnection {
public:
    // Connects with the Data Source (host), Port, Initial Catalog, User ID and Password
    // (or PWD) of the connection string; connect time-out 10 s.
    static std::unique_ptr<PgConnection> open(const QString& connectionString, Failure* failure);
    ~PgConnection() override;

    QString providerName() const override { return provider_; }
    QString connectionString() const override { return connectionString_; }
    QString dataSource() const override { return host_; }

    std::unique_ptr<DbResult> query(const QString& sql, Failure* failure) override;
    std::unique_ptr<DbResult> queryLarge(const QString& sql, Failure* failure) override;
    bool execute(const QString& sql, qint64* rowsAffected, Failure* failure) override;
    std::unique_ptr<DbResult> queryBound(const BoundSql& sql, Failure* failure) override;
    bool executeBound(const BoundSql& sql, qint64* rowsAffected, Failure* failure) override;
    bool begin(Failure* failure) override;
    bool commit(Failure* failure) override;
    bool rollback(Failure* failure) override;
    bool lastIdentity(qint64* id, Failure* failure) override;
    bool isBroken() const override;
    bool inTransaction() const override;
    bool multiRowInsert() const override { return true; }
    bool transactionFailed() const override;

private:
    friend class PgResult;
    PgConnection(PGconn* conn, QString connectionString, QString provider, QString host);
    // A result still streaming holds the connection; a new statement first moves its
    // remaining rows into memory.
    void releaseActiveResult();
    std::unique_ptr<PgResult> queryRows(const QString& sql, Failure* failure);
    // The rows of the statement just sent; `sqlState` gets the code of its failure.
    std::unique_ptr<PgResult> readRows(Failure* failure, QByteArray* sqlState);
    // The outcome of a statement run to its end (the result is cleared).
    bool finishCommand(PGresult* r, qint64* rowsAffected, Failure* failure, QByteArray* sqlState);
    // The name of the statement prepared for `call`, prepared now when needed; empty when the
    // server refuses to prepare the text (inlined it gives the statement's own outcome).
    QByteArray preparedName(const PgBoundCall& call);
    bool prepare(const QByteArray& name, const PgBoundCall& call);
    // After `call`'s prepared statement failed with `sqlState`: forgets the statement when it
    // was at fault itself, and tells whether running it again, prepared anew, may succeed.
    bool forgetStale(const PgBoundCall& call, const QByteArray& sqlState);
    // A large query that gave few rows is read row by row the next time (one round trip
    // instead of a describe and a COPY).
    void rememberFewRows(const QByteArray& sql);
    // The columns of a statement without running it (Parse and Describe in one round trip),
    // or nullptr when the server refuses the statement or it has no columns.
    PGresult* describe(const QByteArray& sql);
    // Pipeline mode: a sync ends a unit of statements.
    bool syncPipeline();
    // Reads the results up to the next sync; the first failure and the first result with
    // columns are kept.
    void readToSync(Failure* failure, PGresult** described);
    // Reads whatever the pipeline still owes and leaves pipeline mode.
    void settlePipeline();
    bool command(const char* sql, Failure* failure);
    // Sends a statement without values in pipeline mode.
    bool sendCommand(const QByteArray& sql);
    Failure lastError() const;

    PGconn* conn_;
    QString connectionString_, provider_, host_;
    PgResult* active_ = nullptr;
    bool inTransaction_ = false;
    int syncsOwed_ = 0;  // pipeline units sent whose results have not been read
    QSet<QByteArray> fewRows_;  // large queries that gave few rows the last time
    PgStatementCache statements_;
};

}  // namespace tcpsrv
