#pragma once
#include <QObject>
#include <QTcpServer>
#include <QThreadPool>
#include <QTimer>
#include <vector>

namespace tcpsrv {

class ClientConnection;

// The listener and its connection slots: starting and stopping the service, accepting and
// refusing clients, counting connections and the automatic restart when nearly full.
class Service : public QObject {
    Q_OBJECT
public:
    explicit Service(QObject* parent = nullptr);
    ~Service() override;

    // Arms the automatic start: after delaySeconds (0: at once).
    void scheduleStart(int delaySeconds);
    // Start service: open the databases, listen, read the operating parameters.
    bool start();
    // Stop service: close every slot and the listener; the databases stay open.
    void stop();
    bool listening() const { return listener_.isListening(); }
    // Sends text to every connected client (the TCPCLS notice).
    void broadcast(const QString& text);

signals:
    void startedListening();
    void stopped();

private:
    void onNewConnection();
    void onClientGone(int slot);
    bool openDatabases();

    QTcpServer listener_;
    QThreadPool workers_;
    QTimer startTimer_;
    std::vector<ClientConnection*> slots_;  // index 0 is the listener's
};

}  // namespace tcpsrv
