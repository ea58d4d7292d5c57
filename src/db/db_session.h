#pragma once
#include <QString>
#include <memory>
#include <mutex>
#include "db/connection.h"

namespace tcpsrv {

// The connection strings of the running service. Each start of the service makes a new
// generation; worker threads reopen their connections when the generation moves on.
struct ServiceDatabases {
    QString mainConnectionString;
    QString menuConnectionString;  // empty: no menu database
    unsigned generation = 0;
};

ServiceDatabases serviceDatabases();
void setServiceDatabases(const QString& mainConn, const QString& menuConn);

// The MainConn and MenuConn of one worker thread, opened on first use.
class DbSession {
public:
    // nullptr when it cannot be opened (failure set).
    DbConnection* main(Failure* failure = nullptr);
    DbConnection* menu(Failure* failure = nullptr);
    // MenuConnOK: a menu database is configured and opens.
    bool menuOk();
    // Drops the connections so the next use opens them again.
    void reset();

    // The session of the calling thread.
    static DbSession& current();

private:
    void refresh();
    DbConnection* open(std::unique_ptr<DbConnection>& slot, const QString& connStr, Failure* failure);

    unsigned generation_ = 0;
    std::unique_ptr<DbConnection> main_;
    std::unique_ptr<DbConnection> menu_;
};

}  // namespace tcpsrv
