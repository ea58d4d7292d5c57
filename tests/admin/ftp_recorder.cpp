/*
 * A scripted FTP control channel for tests, run on a background thread that the constructor
 * starts. The constructor blocks until that thread has tried to listen and has published the bound
 * port, or 0 on failure, through port_. The thread then serves one client at a time. It cuts the
 * received bytes into CRLF-terminated lines, appends each line to commands_ under mutex_, and
 * writes the canned reply from answer. commands, clear, lastArgument and dataMode read or reset
 * that list from the test thread. The destructor sets stop_, which both loops poll every 50 ms,
 * and then joins the thread.
 */
#include "ftp_recorder.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <condition_variable>
#include <memory>

namespace {

// The reply is chosen by the first space-separated word, upper-cased, so "user a" and "USER a"
// both get 331. Any other verb, including EPSV, PASV, EPRT and PORT, gets 500, so no data
// connection is ever set up.
QByteArray answer(const QString& command) {
    const QString verb = command.section(QLatin1Char(' '), 0, 0).toUpper();
    if (verb == QLatin1String("USER")) return "331 Password please.\r\n";
    if (verb == QLatin1String("PASS")) return "230 Logged in.\r\n";
    if (verb == QLatin1String("PWD")) return "257 \"/\" is the current folder.\r\n";
    if (verb == QLatin1String("CWD")) return "250 Folder changed.\r\n";
    if (verb == QLatin1String("TYPE")) return "200 Type set.\r\n";
    if (verb == QLatin1String("QUIT")) return "221 Bye.\r\n";
    return "500 Not here.\r\n";
}

}  // namespace

FtpRecorder::FtpRecorder(const QString& address, quint16 port) {
    std::mutex ready;
    std::condition_variable started;
    bool done = false;
    thread_ = std::thread([&, address, port] {
        QTcpServer server;
        const bool ok = server.listen(QHostAddress(address), port);
        {
            std::lock_guard lock(ready);
            // When port 0 was asked for, serverPort gives the port the system chose, which callers
            // then reuse; 0 here marks a failed listen, which listening() reports.
            port_ = ok ? server.serverPort() : 0;
            done = true;
        }
        started.notify_one();
        // After a failed listen the thread ends at once, and the destructor's join still finds it
        // joinable.
        if (!ok) return;
        while (!stop_) {
            // The short wait keeps stop_ checked at least every 50 ms while no client connects.
            if (!server.waitForNewConnection(50)) continue;
            std::unique_ptr<QTcpSocket> client(server.nextPendingConnection());
            client->write("220 Recorder ready.\r\n");
            client->waitForBytesWritten(1000);
            QByteArray pending;
            // The current client is served until it disconnects or stop_ is set; a second client
            // waits in the backlog meanwhile.
            while (!stop_ && client->state() == QAbstractSocket::ConnectedState) {
                if (!client->waitForReadyRead(50)) continue;
                pending += client->readAll();
                qsizetype end;
                // Reads may split or join lines. For example, "USER a\r\nPA" records "USER a" and
                // keeps "PA" in pending until the rest arrives.
                while ((end = pending.indexOf("\r\n")) >= 0) {
                    const QString command = QString::fromUtf8(pending.left(end));
                    pending.remove(0, end + 2);
                    {
                        // The lock is needed because the test thread reads and clears commands_
                        // while this thread appends.
                        std::lock_guard lock(mutex_);
                        commands_ << command;
                    }
                    client->write(answer(command));
                    client->waitForBytesWritten(1000);
                }
            }
        }
    });
    // The constructor waits here until done is set, so port() and listening() hold their final
    // values once it returns.
    std::unique_lock lock(ready);
    started.wait(lock, [&] { return done; });
}

FtpRecorder::~FtpRecorder() {
    stop_ = true;
    thread_.join();
}

QStringList FtpRecorder::commands() const {
    std::lock_guard lock(mutex_);
    // A copy is returned under the lock, so callers can iterate without holding mutex_.
    return commands_;
}

void FtpRecorder::clear() {
    std::lock_guard lock(mutex_);
    commands_.clear();
}

// Every recorded line is scanned, and the text after the first space of the last line whose verb
// matches case-insensitively is kept. No match, or a matching line with no argument, gives an
// empty string.
QString FtpRecorder::lastArgument(const QString& command) const {
    QString value;
    for (const QString& line : commands())
        if (line.section(QLatin1Char(' '), 0, 0).compare(command, Qt::CaseInsensitive) == 0)
            value = line.section(QLatin1Char(' '), 1);
    return value;
}

// The earliest data-connection command decides: a client that sent PASV and later PORT counts as
// passive.
QString FtpRecorder::dataMode() const {
    for (const QString& line : commands()) {
        const QString verb = line.section(QLatin1Char(' '), 0, 0).toUpper();
        if (verb == QLatin1String("EPSV") || verb == QLatin1String("PASV")) return QStringLiteral("passive");
        if (verb == QLatin1String("EPRT") || verb == QLatin1String("PORT")) return QStringLiteral("active");
    }
    return QString();
}
