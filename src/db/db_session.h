#pragma once
#include <QString>
#include <memory>
#include "db/connection.h"
#include "db/service_snapshot.h"

namespace tcpsrv {

// The MainConn and MenuConn of one worker thread, opened on first use with the connection
// strings of the service snapshot in force; a new snapshot (a restart of the service) makes
// them open again.
class DbSession {
public:
    // Binds the session to the request's snapshot; returns the session.
    DbSession& use(std::shared_ptr<const ServiceSnapshot> service);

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
    DbConnection* open(std::unique_ptr<DbConnection>& slot, const QString& connStr, Failure* failure);

    std::shared_ptr<const ServiceSnapshot> service_;
    unsigned generation_ = 0;
    std::unique_ptr<DbConnection> main_;
    std::unique_ptr<DbConnection> menu_;
};

}  // namespace tcpsrv
