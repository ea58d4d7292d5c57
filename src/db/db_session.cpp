#include "db/db_session.h"

#include "db/db_failure.h"

namespace tcpsrv {

namespace {

std::mutex servicesMutex;
ServiceDatabases services;

}  // namespace

ServiceDatabases serviceDatabases() {
    std::lock_guard lock(servicesMutex);
    return services;
}

void setServiceDatabases(const QString& mainConn, const QString& menuConn) {
    std::lock_guard lock(servicesMutex);
    services.mainConnectionString = mainConn;
    services.menuConnectionString = menuConn;
    ++services.generation;
}

DbSession& DbSession::current() {
    thread_local DbSession session;
    return session;
}

void DbSession::refresh() {
    const unsigned generation = serviceDatabases().generation;
    if (generation != generation_) {
        reset();
        generation_ = generation;
    }
}

void DbSession::reset() {
    main_.reset();
    menu_.reset();
}

DbConnection* DbSession::open(std::unique_ptr<DbConnection>& slot, const QString& connStr, Failure* failure) {
    if (slot && slot->isBroken()) slot.reset();  // reopened below instead of failing for ever
    if (!slot) ConnectADO(connStr, &slot, failure);
    return slot.get();
}

DbConnection* DbSession::main(Failure* failure) {
    refresh();
    const ServiceDatabases databases = serviceDatabases();
    if (databases.mainConnectionString.isEmpty()) {
        setFailure(failure, dbFailure(QStringLiteral("The main database is not configured.")));
        return nullptr;
    }
    return open(main_, databases.mainConnectionString, failure);
}

DbConnection* DbSession::menu(Failure* failure) {
    refresh();
    const ServiceDatabases databases = serviceDatabases();
    if (databases.menuConnectionString.isEmpty()) {
        setFailure(failure, dbFailure(QStringLiteral("The menu database is not configured.")));
        return nullptr;
    }
    return open(menu_, databases.menuConnectionString, failure);
}

bool DbSession::menuOk() { return menu() != nullptr; }

}  // namespace tcpsrv
