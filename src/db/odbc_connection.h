#pragma once
#include <memory>
#include "db/connection.h"

namespace tcpsrv {

class OdbcResult;

// Any database reached through unixODBC (SQL Server through FreeTDS, Access, Oracle, a DSN...).
class OdbcConnection final : public DbConnection {
public:
    // `odbcString` is the driver connection string ("DRIVER={...};SERVER=...;...");
    // `connectionString` and `providerName` are the OLE DB form it came from.
    static std::unique_ptr<OdbcConnection> open(const QString& odbcString, const QString& connectionString,
                                                const QString& providerName, const QString& dataSource,
                                                Failure* failure);
    ~OdbcConnection() override;

    QString providerName() const override { return provider_; }
    QString connectionString() const override { return connectionString_; }
    QString dataSource() const override { return dataSource_; }

    std::unique_ptr<DbResult> query(const QString& sql, Failure* failure) override;
    bool execute(const QString& sql, qint64* rowsAffected, Failure* failure) override;
    bool begin(Failure* failure) override;
    bool commit(Failure* failure) override;
    bool rollback(Failure* failure) override;
    bool lastIdentity(qint64* id, Failure* failure) override;
    bool isBroken() const override;
    bool inTransaction() const override { return inTransaction_; }

    // Runs "{call getNoNext(?,?,?,?)}": NoCode and NoBy in, NoStr and NoNext out.
    bool callGetNoNext(const QString& noCode, const QString& noBy, QString* noStr, qint64* noNext,
                       Failure* failure);

private:
    friend class OdbcResult;
    OdbcConnection(void* env, void* dbc, QString connectionString, QString provider, QString dataSource);
    void releaseActiveResult();
    void* newStatement(Failure* failure);
    Failure diagnose(short handleType, void* handle);
    bool endTransaction(bool commit, Failure* failure);

    void* env_;
    void* dbc_;
    QString connectionString_, provider_, dataSource_;
    OdbcResult* active_ = nullptr;
    bool inTransaction_ = false;
    bool broken_ = false;
};

}  // namespace tcpsrv
