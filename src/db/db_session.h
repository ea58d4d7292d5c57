#pragma once
#include <QString>
#include <memory>
#include "db/connection.h"
#include "db/service_snapshot.h"

namespace tcpsrv::platform {
class JoiningThreadPool;
}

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

    // Opens the main connection of `threads` threads of `pool` for `service`, so that no
    // request pays for the connection (a PostgreSQL connection takes tens of ms). Each task
    // holds its thread until all have opened, so every one lands on a thread of its own;
    // a thread kept busy by a request leaves its share to the first request it serves.
    // Returns when all have opened, or after `waitMs`.
    static void openOnWorkers(platform::JoiningThreadPool& pool, int threads,
                              std::shared_ptr<const ServiceSnapshot> service, int waitMs);

private:
    DbConnection* open(std::unique_ptr<DbConnection>& slot, const QString& connStr, Failure* failure);

    std::shared_ptr<const ServiceSnapshot> service_;
    unsigned generation_ = 0;
    std::unique_ptr<DbConnection> main_;
    std::unique_ptr<DbConnection> menu_;
};

}  // namespace tcpsrv
