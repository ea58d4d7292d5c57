#include "net/dispatcher.h"

#include <exception>
#include <vector>
#include "core/globals.h"
#include "core/logs.h"
#include "core/password_hash.h"
#include "core/server_state.h"
#include "net/envelope.h"
#include "net/handshake.h"

namespace tcpsrv {
namespace {

std::vector<DispatchEntry>& table() {
    static std::vector<DispatchEntry> entries;
    return entries;
}

const QString kZeroCount = QStringLiteral("000000");

// A reply that cannot be sent (the client has gone) is written to the error log.
bool sendReply(ConnectionState& connection, const QString& text) {
    if (connection.sink().send(text + globals().MsgTerminator)) return true;
    ErrLog(QStringLiteral("fmTCPSrv_ExecMsg"), Failure{-1, QStringLiteral("reply not sent: connection closed (") +
                                                              connection.label() + QLatin1Char(')')});
    return false;
}

// A connection is logged in while the password it logged in with still matches the
// console password; after a change of the password it is checked once against the new one.
bool loggedIn(ConnectionState& connection, ServerState& server) {
    ConnectionState::Login login = connection.login();
    if (!login.loggedIn) return false;
    const unsigned generation = server.passwordGeneration();
    if (login.checkedGeneration == generation) return true;
    if (!verifyPassword(server.passwordHash(), login.tag)) {
        connection.setLogin({});
        return false;
    }
    login.checkedGeneration = generation;
    connection.setLogin(login);
    return true;
}

}  // namespace

void setDispatchTable(std::span<const DispatchEntry> entries) { table().assign(entries.begin(), entries.end()); }

bool ExecMsg(const QString& request, QString& result, ConnectionState& connection) {
    static const QString kProc = QStringLiteral("fmTCPSrv_ExecMsg");
    ServerState& server = serverState();
    const Envelope env = Envelope::split(request);
    const QString type = env.type.toUpper();
    RequestContext ctx{connection.slot(), connection.peerAddress(), env.subCode, connection.sink(),
                       DbSession::current(), server};

    if (type == QLatin1String("TCPCNT")) {
        if (env.systemCode == QLatin1String("ECHO")) {
            // The echo body is positional (store ID in 1-12, telephone after): it is passed
            // untrimmed so that a body of twelve blanks and a telephone keeps its fields.
            QString echoResult;
            const bool done = MsgIPEcho(ctx, request.mid(12), echoResult);
            sendReply(connection, done ? QStringLiteral("ECHOTCPCNT00000000") : QStringLiteral("ECHOTCPCNT99000000"));
            return true;
        }
        const QString candidate = env.body.toUpper();
        if (!verifyPassword(server.passwordHash(), candidate)) {
            connection.setLogin({});
            sendReply(connection, env.header + QStringLiteral("01") + kZeroCount + QStringLiteral("連線密碼錯誤"));
            return false;
        }
        connection.setLogin({true, candidate, server.passwordGeneration()});
    } else if (!loggedIn(connection, server)) {
        sendReply(connection, env.header + QStringLiteral("01") + kZeroCount + QStringLiteral("連線密碼錯誤"));
        return false;
    }

    if (request.size() <= 11) {
        result = QStringLiteral("訊息格式錯誤");
        sendReply(connection, env.header + QStringLiteral("02") + kZeroCount + result);
        return false;
    }
    if (env.systemCode != server.mvAPID) {
        result = QStringLiteral("系統代號錯誤");
        sendReply(connection, env.header + QStringLiteral("04") + kZeroCount + result);
        return false;
    }

    for (const DispatchEntry& entry : table()) {
        if (type != QLatin1String(entry.type)) continue;
        if (!entry.handler) {  // ECHOSV
            sendReply(connection, env.header + QStringLiteral("00") + kZeroCount + connection.peerAddress());
            return true;
        }
        QString handlerResult;
        bool answered = false;
        try {
            answered = entry.handler(ctx, env.body, handlerResult);
        } catch (const std::exception& e) {
            // A handler must not throw; answer as its failure so the client is not left waiting.
            handlerResult = QString::fromLocal8Bit(e.what());
            ErrLog(kProc, Failure{-1, handlerResult});
        } catch (...) {
            handlerResult = QStringLiteral("unexpected failure");
            ErrLog(kProc, Failure{-1, handlerResult});
        }
        if (answered) return true;
        result = handlerResult;
        sendReply(connection, env.header + QLatin1String(entry.failureCode) + kZeroCount + result);
        return true;
    }

    result = QStringLiteral("未知的訊息類型");
    sendReply(connection, env.header + QStringLiteral("05") + kZeroCount + result);
    return false;
}

}  // namespace tcpsrv
