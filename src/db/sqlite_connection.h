#pragma once
#include <memory>
#include "db/connection.h"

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
    bool begin(Failure* failure) override;
    bool commit(Failure* failure) override;
    bool rollback(Failure* failure) override;
    bool lastIdentity(qint64* id, Failure* failure) override;
    bool isBroken() const override { return false; }
    bool inTransaction() const override;

    // Runs a script of several statements (schema files) as it stands.
    bool runScript(const QString& script, Failure* failure);

private:
    SqliteConnection(sqlite3* db, QString file, QString connectionString, QString provider);
    Failure lastError() const;

    sqlite3* db_;
    QString file_, connectionString_, provider_;
};

}  // namespace tcpsrv
