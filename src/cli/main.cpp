// tcpsrv-cli: a hand client for the communication server. Logs in, sends requests typed
// in UTF-8 (converted to Big5 on the wire) and prints the replies readably.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>
#include "cli/reply_view.h"
#include "cli/request_line.h"
#include "cli/spool_view.h"
#include "cli/wire_session.h"
#ifdef TCPSRV_CLI_READLINE
#include <readline/history.h>
#include <readline/readline.h>
#endif

using namespace tcpsrv::cli;

namespace {

const char* kUsage =
    "Usage: tcpsrv-cli [options] [REQUEST...]\n"
    "       tcpsrv-cli [options] status\n"
    "       tcpsrv-cli [--home DIR] spool\n"
    "A hand client of tcpsrv. Requests come from the arguments (one request each), else from\n"
    "standard input (one a line), else from an interactive prompt.\n\n"
    "A request is TYPE[:SC] [BODY], the type in any case, SC the sub-code (default 00), e.g.\n"
    "  SELECT select StoreID, StoreName from Store\n"
    "  LFIELD:04 MENU\n"
    "In a body \\t, \\n, \\r, \\\\ and \\xNN stand for those characters. A line starting with '='\n"
    "is sent as written after the '=' (the whole envelope).\n\n"
    "Options:\n"
    "  --host HOST        server address (default 127.0.0.1)\n"
    "  --port PORT        server port (default 3501)\n"
    "  --apid CODE        system code (default VQ35)\n"
    "  --password PWD     connection password; else TCPSRV_PASSWORD, else asked for\n"
    "  --no-login         do not send TCPCNT first\n"
    "  --timeout SEC      seconds to wait for a reply (default 30)\n"
    "  --linger MS        after an ORDERB or RTNODR acknowledgement, milliseconds to wait\n"
    "                     for a failure reply (default 1500)\n"
    "  --raw              print replies as they came (decoded), without splitting them\n"
    "  --home DIR         the program folder whose spool `spool` shows (default .)\n"
    "  --help             show this text\n\n"
    "Exit status: 0 every reply succeeded, 1 a request failed, 2 usage, 3 no connection\n"
    "or no reply, 4 login refused.\n\n"
    "spool shows the tickets waiting in the ticket spool of the server whose program folder is\n"
    "DIR (default: the current folder), per destination the count and the oldest; it reads the\n"
    "folder and needs no connection.\n";

enum Status { kOk = 0, kRequestFailed = 1, kBadUsage = 2, kNoConnection = 3, kLoginRefused = 4 };

struct Options {
    QString host = QStringLiteral("127.0.0.1");
    int port = 3501;
    QString apid = QStringLiteral("VQ35");
    QString password;
    bool passwordGiven = false;
    bool login = true;
    int timeoutMs = 30000;
    int lingerMs = 1500;
    bool raw = false;
    QString home = QStringLiteral(".");
    QStringList requests;
};

void print(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void complain(const QString& text) { std::fprintf(stderr, "tcpsrv-cli: %s\n", text.toUtf8().constData()); }

bool parseOptions(const QStringList& args, Options* o, int* status) {
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        QString v;
        bool ok = true;
        if (a == QLatin1String("--help")) {
            print(QString::fromUtf8(kUsage));
            *status = kOk;
            return false;
        } else if (a == QLatin1String("--host")) ok = value(&o->host);
        else if (a == QLatin1String("--port")) ok = value(&v) && (o->port = v.toInt()) > 0;
        else if (a == QLatin1String("--apid")) ok = value(&o->apid);
        else if (a == QLatin1String("--password")) ok = o->passwordGiven = value(&o->password);
        else if (a == QLatin1String("--no-login")) o->login = false;
        else if (a == QLatin1String("--timeout")) ok = value(&v) && (o->timeoutMs = v.toInt() * 1000) > 0;
        else if (a == QLatin1String("--linger")) ok = value(&v) && (o->lingerMs = v.toInt()) >= 0;
        else if (a == QLatin1String("--raw")) o->raw = true;
        else if (a == QLatin1String("--home")) ok = value(&o->home);
        else if (a.startsWith(QLatin1String("--"))) ok = false;
        else o->requests << a;
        if (!ok) {
            complain(QStringLiteral("bad option %1").arg(a));
            std::fputs(kUsage, stderr);
            *status = kBadUsage;
            return false;
        }
    }
    return true;
}

// Reads the password from the terminal without echo.
QString askPassword() {
    QFile tty(QStringLiteral("/dev/tty"));
    if (!tty.open(QIODevice::ReadWrite)) return {};
    tty.write("Password: ");
    tty.flush();
    termios old{};
    const bool canHide = tcgetattr(tty.handle(), &old) == 0;
    if (canHide) {
        termios hidden = old;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(tty.handle(), TCSANOW, &hidden);
    }
    const QByteArray line = tty.readLine().trimmed();
    if (canHide) tcsetattr(tty.handle(), TCSANOW, &old);
    tty.write("\n");
    return QString::fromUtf8(line);
}

class Client {
public:
    explicit Client(const Options& options) : o_(options) {}

    int open() {
        QString error;
        if (!session_.connectTo(o_.host, o_.port, o_.timeoutMs, &error)) {
            complain(QStringLiteral("cannot connect to %1:%2: %3").arg(o_.host).arg(o_.port).arg(error));
            return kNoConnection;
        }
        if (!o_.login) return kOk;
        QString password = o_.password;
        if (!o_.passwordGiven) password = qEnvironmentVariableIsSet("TCPSRV_PASSWORD") ? qEnvironmentVariable("TCPSRV_PASSWORD") : askPassword();
        QString reply;
        session_.send(o_.apid + QStringLiteral("TCPCNT00") + password);
        if (!session_.readReply(o_.timeoutMs, &reply)) {
            complain(QStringLiteral("no reply to the login"));
            return kNoConnection;
        }
        const Reply r = splitReply(reply);
        if (!r.ok()) {
            complain(QStringLiteral("login refused: code %1 (%2) %3").arg(r.code, codeMeaning(r.code), r.text));
            return kLoginRefused;
        }
        return kOk;
    }

    // Sends one request and prints its replies; the status of the exchange.
    int run(const QString& line) {
        const RequestLine request = parseRequestLine(line, o_.apid);
        if (!request.error.isEmpty()) {
            complain(request.error);
            return kBadUsage;
        }
        QElapsedTimer clock;
        clock.start();
        session_.send(request.envelope);
        QString reply;
        if (!session_.readReply(o_.timeoutMs, &reply)) {
            complain(QStringLiteral("no reply within %1 s").arg(o_.timeoutMs / 1000));
            return kNoConnection;
        }
        // The open-items queries end their records with a terminator and send the end marker after it.
        if ((request.type == QLatin1String("QRYODR") || request.type == QLatin1String("QSTODR")) && splitReply(reply).ok()) {
            QString marker;
            if (session_.readReply(o_.timeoutMs, &marker)) reply += marker;
        }
        const qint64 elapsed = clock.elapsed();
        show(reply);
        bool ok = splitReply(reply).ok();
        // Orders and returns are acknowledged at once; a failure reply may follow the acknowledgement.
        const bool acknowledged = (request.type == QLatin1String("ORDERB") || request.type == QLatin1String("RTNODR")) &&
                                  ok && splitReply(reply).text.isEmpty();
        if (acknowledged && session_.readReply(o_.lingerMs, &reply)) {
            show(reply);
            ok = splitReply(reply).ok();
        }
        if (!o_.raw) print(QStringLiteral("(%1 ms)\n").arg(elapsed));
        return ok ? kOk : kRequestFailed;
    }

    // LSINFO, its lines, and the reply time.
    int status() {
        QElapsedTimer clock;
        clock.start();
        session_.send(o_.apid + QStringLiteral("LSINFO00"));
        QString reply;
        if (!session_.readReply(o_.timeoutMs, &reply)) {
            complain(QStringLiteral("no reply to LSINFO"));
            return kNoConnection;
        }
        const qint64 elapsed = clock.elapsed();
        const Reply r = splitReply(reply);
        if (!r.ok()) {
            show(reply);
            return kRequestFailed;
        }
        print(QStringLiteral("Server: %1:%2\n").arg(o_.host).arg(o_.port));
        print(printable(r.text) + QStringLiteral("\nReply time: %1 ms\n").arg(elapsed));
        return kOk;
    }

private:
    void show(const QString& reply) { print(o_.raw ? printable(reply) + QLatin1Char('\n') : formatReply(reply)); }

    const Options& o_;
    WireSession session_;
};

bool readLine(bool interactive, QString* line) {
#ifdef TCPSRV_CLI_READLINE
    if (interactive) {
        char* input = readline("tcpsrv> ");
        if (!input) return false;
        *line = QString::fromUtf8(input);
        if (!line->trimmed().isEmpty()) add_history(input);
        std::free(input);
        return true;
    }
#else
    if (interactive) print(QStringLiteral("tcpsrv> "));
#endif
    std::string text;
    if (!std::getline(std::cin, text)) return false;
    *line = QString::fromStdString(text);
    if (line->endsWith(QLatin1Char('\r'))) line->chop(1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options options;
    int status = kOk;
    if (!parseOptions(app.arguments(), &options, &status)) return status;

    if (options.requests == QStringList{QStringLiteral("spool")}) {
        print(spoolView(options.home, QDateTime::currentDateTime()));
        return kOk;
    }
    Client client(options);
    if (const int opened = client.open(); opened != kOk) return opened;
    if (options.requests == QStringList{QStringLiteral("status")}) return client.status();

    int worst = kOk;
    auto note = [&worst](int result) { worst = std::max(worst, result); };
    if (!options.requests.isEmpty()) {
        for (const QString& request : options.requests) {
            const int result = client.run(request);
            note(result);
            if (result == kNoConnection) break;
        }
        return worst;
    }

    const bool interactive = isatty(STDIN_FILENO);
#ifdef TCPSRV_CLI_READLINE
    const QByteArray historyFile = QDir::home().filePath(QStringLiteral(".tcpsrv_cli_history")).toLocal8Bit();
    if (interactive) read_history(historyFile.constData());
#endif
    QString line;
    while (readLine(interactive, &line)) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (interactive && (line.trimmed() == QLatin1String("quit") || line.trimmed() == QLatin1String("exit"))) break;
        const int result = client.run(line);
        note(result);
        if (result == kNoConnection) break;
    }
#ifdef TCPSRV_CLI_READLINE
    if (interactive) write_history(historyFile.constData());
#endif
    return worst;
}
