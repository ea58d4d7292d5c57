#pragma once
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>
#include "net/dispatcher.h"
#include "net/io_loop.h"
#include "net/listener.h"
#include "net/login_throttle.h"
#include "net/runtime.h"
#include "platform/joining_thread_pool.h"

namespace tcpsrv {

class ClientConnection;

// The listener and its connection slots: starting and stopping the service, accepting and
// refusing clients, counting connections and the automatic restart when the count and the
// slots disagree.
// Lives on the event thread; the databases are opened on a worker, so the event thread
// never waits for a database server.
class Service : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultRetryMs = 30000;

    Service(Runtime& runtime, DispatchTable table, QObject* parent = nullptr);
    ~Service() override;

    // Runs on the opening worker after the databases have opened, before the service
    // listens (the recovery of the order intake journal).
    using BeforeListening = std::function<void(const std::shared_ptr<const ServiceSnapshot>&)>;
    void setBeforeListening(BeforeListening hook) { beforeListening_ = std::move(hook); }

    // The wait before the next start attempt while the main database cannot be opened or
    // the port cannot be listened on (30 s unless the command line says otherwise).
    void setRetryInterval(int ms) { retryMs_ = ms; }
    // Arms the automatic start: after delaySeconds (0: at once).
    void scheduleStart(int delaySeconds);
    // Start service: opens the databases on a worker; when they open, sets the service
    // snapshot, listens and reads the operating parameters. A failure retries after the
    // retry interval.
    void start();
    // Stop service: close every slot and the listener.
    void stop();
    bool listening() const { return listener_.isListening(); }
    bool starting() const { return starting_; }
    // Sends text to every connected client (the TCPCLS notice); returns how many got it.
    int broadcast(const QString& text);
    // Waits for the requests in flight (at most timeoutMs); true when none is left.
    bool waitForRequests(int timeoutMs);

signals:
    void startedListening();
    // The port could not be listened on (the reason in the text); a retry is armed.
    void listenFailed(const QString& text);
    void stopped();
    void connectionsChanged(int connections);

private:
    struct Opened;
    void finishStart(const std::shared_ptr<Opened>& opened);
    void onNewConnection(int fd, const QString& peer);
    void onClientGone(int slot, ClientConnection* client);
    int liveConnections() const;

    Runtime& runtime_;
    DispatchTable table_;
    Listener listener_;
    std::vector<std::shared_ptr<IoLoop>> loops_;  // the client sockets, spread over them
    std::size_t nextLoop_ = 0;
    platform::JoiningThreadPool workers_;
    platform::JoiningThreadPool opener_;  // one thread: the database open of a service start
    QTimer startTimer_;
    std::shared_ptr<LoginThrottle> throttle_ = std::make_shared<LoginThrottle>();  // shared by every connection
    std::vector<std::shared_ptr<ClientConnection>> slots_;  // index 0 is the listener's
    int retryMs_ = kDefaultRetryMs;
    bool starting_ = false;
    unsigned generation_ = 0;
    BeforeListening beforeListening_;
};

// Opens the main and menu databases named by the configuration, as a service start does,
// and reads the operating parameters. False with `failure` when the main database does not
// open; `mainString` gets the connection string that was tried. Used by the service and by
// the ticket renderer.
bool openServiceDatabases(const ServerConfig& config, SettingsStore& settings, unsigned generation,
                          std::shared_ptr<const ServiceSnapshot>* snapshot, QString* mainString, Failure* failure);

}  // namespace tcpsrv
