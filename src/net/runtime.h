#pragma once
#include <memory>
#include <mutex>
#include "core/console.h"
#include "core/lifecycle.h"
#include "core/server_config.h"
#include "core/server_state.h"
#include "core/settings_store.h"
#include "db/service_snapshot.h"
#include "net/short_requests_first.h"
#include "platform/platform.h"

namespace tcpsrv {

class IntakeJournal;
class PrintForms;
class TicketSink;

// The state of one running server, owned by the app (or a test) and reached by handlers
// through their RequestContext: the configuration read at start, what the last service start
// decided, the guarded console variables, the console, the settings store, the platform
// services, the lifecycle and the ticket sink.
class Runtime {
public:
    Runtime(std::shared_ptr<const ServerConfig> config, Console& console, SettingsStore& settings,
            platform::Platform platform);

    // The configuration and the service snapshot are swapped in one step; a reader keeps the
    // one it took for as long as it holds the pointer.
    std::shared_ptr<const ServerConfig> config() const;
    void setConfig(std::shared_ptr<const ServerConfig> config);
    std::shared_ptr<const ServiceSnapshot> service() const;
    void setService(std::shared_ptr<const ServiceSnapshot> service);

    ServerState& state() { return state_; }
    ShortRequestsFirst& shortRequestsFirst() { return shortRequestsFirst_; }
    Console& console() { return console_; }
    SettingsStore& settings() { return settings_; }
    const platform::Platform& platform() const { return platform_; }

    // Set by the app once it has built them; null in tests that do not need them.
    Lifecycle* lifecycle() const { return lifecycle_; }
    void setLifecycle(Lifecycle* lifecycle) { lifecycle_ = lifecycle; }
    TicketSink* tickets() const { return tickets_; }
    void setTickets(TicketSink* tickets) { tickets_ = tickets; }
    PrintForms* printForms() const { return printForms_; }
    void setPrintForms(PrintForms* forms) { printForms_ = forms; }
    // The order intake journal; null when it is switched off.
    IntakeJournal* intakeJournal() const { return intakeJournal_; }
    void setIntakeJournal(IntakeJournal* journal) { intakeJournal_ = journal; }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const ServerConfig> config_;
    std::shared_ptr<const ServiceSnapshot> service_;
    ServerState state_;
    ShortRequestsFirst shortRequestsFirst_;
    Console& console_;
    SettingsStore& settings_;
    platform::Platform platform_;
    Lifecycle* lifecycle_ = nullptr;
    TicketSink* tickets_ = nullptr;
    PrintForms* printForms_ = nullptr;
    IntakeJournal* intakeJournal_ = nullptr;
};

}  // namespace tcpsrv
