#pragma once
#include <memory>
#include "db/service_snapshot.h"
#include "net/dispatcher.h"
#include "net/runtime.h"

namespace tcpsrv {

class IntakeJournal;

// Days an id stays in ORDERREQ; only a request still open in a journal needs its id.
inline constexpr int kIntakeRequestDays = 31;

// Runs at the first service start, before the server listens: makes sure the database has
// the request table, then settles every request the last run left open in the journal, in
// arrival order. A request whose id is stored is only marked done; any other one is
// carried out by its handler as when it arrived (its tickets included), without replies.
// False when the database is not ready for the journal: the journal is then switched off
// and its entries stay in the file for the next start.
bool replayIntakeJournal(IntakeJournal& journal, Runtime& runtime, const std::shared_ptr<const ServiceSnapshot>& service,
                         DispatchTable table);

// The journal of a running server: the file `baseName`.JNL in the program folder, unless
// the INI file switches it off ([JOURNAL] Enabled=N, for measurements only). Registered with
// the runtime while it lives; recover() replays it at the first service start.
class IntakeRecovery {
public:
    IntakeRecovery(Runtime& runtime, DispatchTable table);
    ~IntakeRecovery();
    IntakeRecovery(const IntakeRecovery&) = delete;
    IntakeRecovery& operator=(const IntakeRecovery&) = delete;

    // Called before every service start listens; replays only once.
    void recover(const std::shared_ptr<const ServiceSnapshot>& service);

private:
    Runtime& runtime_;
    DispatchTable table_;
    std::unique_ptr<IntakeJournal> journal_;
    bool recovered_ = false;
};

}  // namespace tcpsrv
