#pragma once
#include <memory>
#include <mutex>
#include "db/bound_sql.h"
#include "db/connection.h"
#include "db/deferred_commits.h"
#include "db/sqlite_statement_cache.h"

struct sqlite3;

namespace tcpsrv {

// An SQLite database file through the C API: the embedded default database.
class SqliteConnection final : public DbConnection {
public:
    // Opens an existing file (never creates one). nullptr with `failure` set when it cannot.
    static std::unique_ptr<SqliteConnection> open(const QString& file, const QString& connectionString,
                                                  const QString& providerName, Failure* failure);
    ~SqliteConnection() override;

    QString providerName() const override { return provider_; }
    QString connectionString() const override { return connectionString_; }
    QString dataSource() const override { return file_; }

    std::unique_ptr<DbResult> query(const QString& sql, Failure* failure) override;
    bool execute(const QString& sql, qint64* rowsAffected, Failure* failure) override;
    std::unique_ptr<DbResult> queryBound(const BoundSql& sql, Failure* failure) override;
    bool executeBound(const BoundSql& sql, qint64* rowsAffected, Failure* failure) override;
    bool begin(Failure* failure) override;
    bool beginDeferredSync(Failure* failure) override;
    bool commit(Failure* failure) override;
    bool rollback(Failure* failure) override;
    bool lastIdentity(qint64* id, Failure* failure) override;
    bool isBroken() const override { return false; }
    bool inTransaction() const override;
    bool multiRowInsert() const override { return true; }

    // Runs a script of several statements (schema files) as it stands.
    bool runScript(const QString& script, Failure* failure);

private:
    SqliteConnection(sqlite3* db, QString file, QString connectionString, QString provider);
    Failure lastError() const;
    // A prepared statement and where it goes when done: back to the cache when it is the
    // whole text it was prepared from, else finalized (no keeper).
    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        std::weak_ptr<SqliteStatementCache> keeper;
        std::shared_ptr<const SqliteColumns> columns;  // the statement's columns, when kept with it
    };
    // The first statement of `sql`: the one kept under `key` (the text as sent, in UTF-8),
    // else prepared from `*text`, the text as SQLite is given it (left and right calls
    // quoted), and kept when it is the whole text. `*tail` is set past it in `*text`. A text of
    // blanks gives no statement. False when it cannot be prepared.
    bool prepareFirst(const QString& sql, const QByteArray& key, QByteArray* text, const char** tail,
                      Prepared* prepared, Failure* failure);
    // A later statement of `text`, from `from`; never kept.
    bool prepareNext(const QByteArray& text, const char* from, const char** tail, Prepared* prepared, Failure* failure);
    // The first statement of `sql` with its values bound when given.
    std::unique_ptr<DbResult> queryText(const QString& sql, const std::vector<SqlValue>* values, Failure* failure);
    // execute() without the writer turn; the values, when given, are the first statement's.
    bool run(const QString& sql, const std::vector<SqlValue>* values, qint64* rowsAffected, Failure* failure);
    // Takes this process's writer turn on the file (see writerTurn_); false when it had to
    // give up waiting (SQLite's own busy handling decides then).
    bool takeWriterTurn();
    void endWriterTurn();
    // Back to commits that wait for the disk, once a deferred one has ended.
    void endDeferredSync();

    sqlite3* db_;
    std::shared_ptr<SqliteStatementCache> statements_ = std::make_shared<SqliteStatementCache>();
    QString file_, connectionString_, provider_;
    // The connections of this process to one file take turns as writers here, in the order
    // they come, instead of in SQLite's busy handler, whose sleeps grow to 100 ms: a writer
    // that waits starts the moment the one before it ends. Held from begin() to commit() or
    // rollback(), and around a write made outside a transaction.
    std::shared_ptr<std::timed_mutex> writers_;
    std::unique_lock<std::timed_mutex> writerTurn_;
    // The write-ahead log whose sync makes this file's deferred commits durable.
    std::shared_ptr<DeferredCommitFile> deferred_;
    bool deferredSync_ = false;  // the open transaction's commit does not wait for the disk
    bool madeDeferredCommits_ = false;
};

}  // namespace tcpsrv
