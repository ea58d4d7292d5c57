#pragma once
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

// A scripted FTP server on one loopback address for tests: it greets, takes any login and
// records every command it receives, and refuses every data connection, so a transfer
// through it always fails after the login. Its own thread serves one client at a time.
class FtpRecorder {
public:
    // Listens on address:port (port 0: a free one).
    FtpRecorder(const QString& address, quint16 port);
    ~FtpRecorder();
    bool listening() const { return port_ != 0; }
    quint16 port() const { return port_; }

    // The commands received so far ("USER redav", "PASS redav", "EPRT |1|...", ...).
    QStringList commands() const;
    void clear();
    // The value of the last USER / PASS command; "" when none arrived.
    QString lastArgument(const QString& command) const;
    // "passive" when the client asked for a passive data connection (EPSV or PASV), "active"
    // when it offered an active one (EPRT or PORT), "" when it asked for neither.
    QString dataMode() const;

private:
    void serve(const QString& address, quint16 port);

    mutable std::mutex mutex_;
    QStringList commands_;
    std::atomic<bool> stop_{false};
    std::atomic<quint16> port_{0};
    std::thread thread_;
};
