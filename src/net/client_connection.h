#pragma once
#include <QByteArray>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include "net/connection_state.h"
#include "net/dispatcher.h"
#include "net/framer.h"
#include "net/io_loop.h"
#include "net/login_throttle.h"
#include "net/runtime.h"
#include "platform/joining_thread_pool.h"

namespace tcpsrv {

// One accepted client on a connection slot, served by an IoLoop: it reads and frames the
// incoming bytes, queues the requests and runs them one at a time, so the client sees its
// replies in order. Requests that need no database (ECHOSV, refusals) are answered on the
// loop's thread; the others run on the worker pool, whose replies come back through the
// loop. Login attempts wait their turn with the login throttle, and a connection that has
// not logged in within the login time-out is closed.
// Created on the service's thread; slot(), peerAddress(), label(), isOpen(), sendNotice()
// and shutdown() may be called from any thread, the rest runs on the loop.
class ClientConnection : public IoHandler, public std::enable_shared_from_this<ClientConnection> {
public:
    // Told on the loop's thread, once, that the peer closed or the connection broke.
    using Gone = std::function<void(int slot, ClientConnection* connection)>;

    ClientConnection(int slot, int fd, QString peerAddress, std::shared_ptr<IoLoop> loop,
                     platform::JoiningThreadPool& workers, Runtime& runtime, DispatchTable table,
                     std::shared_ptr<LoginThrottle> throttle, Gone gone);
    ~ClientConnection() override;

    // Starts serving the socket (the connection must be held by a shared_ptr).
    void open();
    int slot() const { return state_->slot(); }
    QString peerAddress() const { return state_->peerAddress(); }
    QString label() const { return state_->label(); }
    bool isOpen() const { return !closed_.load(); }
    // Sends text as it is (used for the TCPCLS notice); returns once the bytes are handed
    // to the system or queued behind earlier ones.
    void sendNotice(const QString& text);
    // Closes from the server side without reporting a disconnect.
    void shutdown();

    void onIo(std::uint32_t events) override;

private:
    // What the connection needs to know of a request before it runs.
    enum class RequestKind { Other, Login, Echo };
    static RequestKind kindOf(const QString& request);

    void readAvailable();
    void runNext();
    void dispatch(QString request, RequestKind kind);
    void runHere(const QString& request, RequestKind kind);
    void requestDone(bool loggedIn);
    // The bytes a worker sent and its "request done", taken in one step.
    void fromWorker(QByteArray bytes, std::optional<bool> doneLoggedIn);
    void takeFromWorker();
    void write(QByteArray bytes);
    void flush();
    void onLoginTimeout();
    void onStalled();
    void closeWithLog(const QString& text);
    void closeSocket(bool report);

    int fd_;
    std::shared_ptr<IoLoop> loop_;
    platform::JoiningThreadPool& workers_;
    Runtime& runtime_;
    DispatchTable table_;
    std::shared_ptr<LoginThrottle> throttle_;
    std::shared_ptr<ReplySink> sink_;
    std::shared_ptr<ConnectionState> state_;
    Gone gone_;
    std::atomic<bool> closed_{false};

    // Loop thread only.
    RequestFramer framer_;
    std::deque<QByteArray> queue_;
    QByteArray out_;            // reply bytes the system did not take yet
    bool watchingWrites_ = false;
    std::optional<IoLoop::TimerKey> loginTimer_;
    bool busy_ = false;
    bool loggedInOnce_ = false;        // a login or an IP echo has succeeded: never timed out
    bool loginTimeoutPassed_ = false;  // the time-out came while a request was running
    bool reported_ = false;

    // Handed over by the worker running the current request.
    std::mutex outboxMutex_;
    QByteArray outbox_;
    std::optional<bool> outboxDone_;  // the request is done; whether it logged in
    bool outboxPosted_ = false;
};

}  // namespace tcpsrv
