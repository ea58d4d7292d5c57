/*
 * Keeps one DbSession per thread, holding its main and menu connections, which open lazily. A
 * caller binds the session to a service snapshot with use(). When the snapshot's generation
 * differs from the last one, both connections are dropped. main() and menu() then open a
 * connection through ConnectADO on first use, or again after the connection reports itself broken.
 * openOnWorkers opens main connections ahead of time on pool threads, sharing a counter and
 * condition variable so each task holds a distinct thread until all have opened or the deadline
 * passes.
 */
#include "db/db_session.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include "db/db_failure.h"
#include "platform/joining_thread_pool.h"

namespace tcpsrv {

DbSession& DbSession::current() {
    thread_local DbSession session;
    return session;
}

DbSession& DbSession::use(std::shared_ptr<const ServiceSnapshot> service) {
    service_ = std::move(service);
    // A null snapshot counts as generation 0, so moving from a started service to no service also
    // drops the connections.
    const unsigned generation = service_ ? service_->generation : 0;
    if (generation != generation_) {
        reset();
        generation_ = generation;
    }
    return *this;
}

void DbSession::reset() {
    main_.reset();
    menu_.reset();
}

DbConnection* DbSession::open(std::unique_ptr<DbConnection>& slot, const QString& connStr, Failure* failure) {
    if (slot && slot->isBroken()) slot.reset();  // reopened below instead of failing for ever
    // This relies on service_ being set, which main() and menu() check first. The app-log identity
    // is given only to a newly opened connection.
    if (!slot && ConnectADO(connStr, &slot, failure, service_->drivers)) slot->setAppLogIdentity(service_->appLog);
    return slot.get();
}

DbConnection* DbSession::main(Failure* failure) {
    if (!service_ || service_->mainConnectionString.isEmpty()) {
        setFailure(failure, dbFailure(QStringLiteral("The main database is not configured.")));
        return nullptr;
    }
    return open(main_, service_->mainConnectionString, failure);
}

DbConnection* DbSession::menu(Failure* failure) {
    if (!service_ || service_->menuConnectionString.isEmpty()) {
        setFailure(failure, dbFailure(QStringLiteral("The menu database is not configured.")));
        return nullptr;
    }
    return open(menu_, service_->menuConnectionString, failure);
}

// The failure reason is discarded; only whether the connection opened is reported.
bool DbSession::menuOk() { return menu() != nullptr; }

}  // namespace tcpsrv

namespace tcpsrv {

void DbSession::openOnWorkers(platform::JoiningThreadPool& pool, int threads,
                              std::shared_ptr<const ServiceSnapshot> service, int waitMs) {
    struct Count {
        std::mutex lock;
        std::condition_variable changed;
        int opened = 0;
    };
    // Shared so the counter stays alive for tasks still running after this call returns at the
    // deadline.
    auto count = std::make_shared<Count>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (int i = 0; i < threads; ++i) {
        pool.start([count, service, threads, deadline] {
            current().use(service).main();  // a failure is logged; the first request tries again
            std::unique_lock lock(count->lock);
            ++count->opened;
            count->changed.notify_all();
            // Waiting keeps the thread busy, so the pool cannot hand a second of these tasks to
            // the same thread; the wait ends at the deadline even if some never ran.
            count->changed.wait_until(lock, deadline, [&] { return count->opened >= threads; });
        });
    }
    std::unique_lock lock(count->lock);
    // The caller waits on the same condition and deadline, returning as soon as the count reaches
    // threads or time runs out.
    count->changed.wait_until(lock, deadline, [&] { return count->opened >= threads; });
}

}  // namespace tcpsrv
