#pragma once
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <deque>
#include <memory>
#include "net/connection_state.h"
#include "net/dispatcher.h"
#include "net/framer.h"
#include "net/login_throttle.h"
#include "net/runtime.h"

namespace tcpsrv {

// One accepted client on a connection slot. Lives on the main thread: it frames the
// incoming bytes, queues the requests and runs them one at a time on the worker pool,
// so the client sees its replies in order. Login attempts wait their turn with the login
// throttle, and a connection that has not logged in within the login time-out is closed.
class ClientConnection : public QObject {
    Q_OBJECT
public:
    ClientConnection(int slot, QTcpSocket* socket, QThreadPool& workers, Runtime& runtime, DispatchTable table,
                     std::shared_ptr<LoginThrottle> throttle, QObject* parent);
    ~ClientConnection() override;

    int slot() const { return state_->slot(); }
    QString peerAddress() const { return state_->peerAddress(); }
    QString label() const { return state_->label(); }
    bool isOpen() const { return !closed_; }
    // Sends text as it is (used for the TCPCLS notice).
    void sendNotice(const QString& text);
    // Closes from the server side without reporting a disconnect.
    void shutdown();

signals:
    // The peer closed the connection or it broke; emitted once.
    void disconnected(int slot);

private:
    // What the connection needs to know of a request before it runs.
    enum class RequestKind { Other, Login, Echo };
    static RequestKind kindOf(const QByteArray& raw);

    void onReadyRead();
    void onDisconnected();
    void runNext();
    void dispatch(QByteArray raw, RequestKind kind);
    void requestDone(bool loggedIn);
    void onStalled();
    void onLoginTimeout();
    void closeWithLog(const QString& text);

    QPointer<QTcpSocket> socket_;
    QThreadPool& workers_;
    Runtime& runtime_;
    DispatchTable table_;
    std::shared_ptr<LoginThrottle> throttle_;
    std::shared_ptr<ReplySink> sink_;
    std::shared_ptr<ConnectionState> state_;
    RequestFramer framer_;
    std::deque<QByteArray> queue_;
    QTimer loginTimer_;
    bool busy_ = false;
    bool closed_ = false;
    bool loggedInOnce_ = false;       // a login or an IP echo has succeeded: never timed out
    bool loginTimeoutPassed_ = false; // the time-out came while a request was running
};

}  // namespace tcpsrv
