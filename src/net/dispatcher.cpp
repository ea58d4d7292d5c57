/*
 * Routes one decoded request line. It splits the fixed-position envelope and settles the
 * connection's login, then checks the length and the system code. It then runs the first matching
 * row of the dispatch table and, when that handler did not answer, sends the row's failure reply.
 * The login is stored on the ConnectionState and tied to the server's password generation, so
 * after a console password change each logged-in connection is checked once against the new hash.
 * answersAtOnce follows the same decision order without side effects, and every reply leaves
 * through sendReply with the configured terminator.
 */
#include "net/dispatcher.h"

#include <exception>
#include "core/logs.h"
#include "core/password_hash.h"
#include "net/envelope.h"
#include "net/handshake.h"

namespace tcpsrv {
namespace {

// The six-digit count field of every refusal and failure reply, none of which carry a row count.
const QString kZeroCount = QStringLiteral("000000");

// A reply that cannot be sent (the client has gone) is written to the error log.
bool sendReply(ConnectionState& connection, const ServerConfig& config, const QString& text) {
    // ExecMsg ignores this result everywhere, so a lost reply is only logged and never changes
    // what ExecMsg returns.
    if (connection.sink().send(text + config.msgTerminator)) return true;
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
    // Same generation as when last checked: no hash is computed, which keeps ordinary requests
    // cheap.
    if (login.checkedGeneration == generation) return true;
    // The tag is the upper-cased password the connection logged in with; if it no longer verifies,
    // the login is cleared, so a new TCPCNT is needed.
    if (!verifyPassword(server.passwordHash(), login.tag)) {
        connection.setLogin({});
        return false;
    }
    // Storing the generation means the slow hash runs once per password change per connection, not
    // once per request.
    login.checkedGeneration = generation;
    connection.setLogin(login);
    return true;
}

}  // namespace

bool answersAtOnce(const QString& request, const ConnectionState& connection, Runtime& runtime, DispatchTable table) {
    const Envelope env = Envelope::split(request);
    const QString type = env.type.toUpper();
    const std::shared_ptr<const ServerConfig> config = runtime.config();
    if (type == QLatin1String("TCPCNT"))  // a login checks a password hash: slow on purpose
        return env.systemCode == QLatin1String("ECHO") && config->noUpdateStoreIP;
    const ConnectionState::Login login = connection.login();
    // A connection that never logged in is refused by ExecMsg without any handler.
    if (!login.loggedIn) return true;
    // A changed generation means loggedIn() would run verifyPassword.
    if (login.checkedGeneration != runtime.state().passwordGeneration()) return false;  // checked again, by hash
    // Short and foreign-system requests are refused before the table is reached.
    if (request.size() <= 11 || env.systemCode != config->apid) return true;
    for (const DispatchEntry& entry : table)
        if (type == QLatin1String(entry.type)) return !entry.handler;
    return true;
}

bool ExecMsg(const QString& request, QString& result, ConnectionState& connection, Runtime& runtime,
             DispatchTable table, QString* reason) {
    static const QString kProc = QStringLiteral("fmTCPSrv_ExecMsg");
    ServerState& server = runtime.state();
    const Envelope env = Envelope::split(request);
    const QString type = env.type.toUpper();
    std::shared_ptr<const ServiceSnapshot> service = runtime.service();
    RequestContext ctx{connection.slot(), connection.peerAddress(), env.subCode, connection.sink(),
                       DbSession::current().use(service), runtime, runtime.config(), std::move(service)};
    ShortRequestsFirst::Running running(runtime.shortRequestsFirst());
    // ctx.running points at this guard, which lives until ExecMsg returns, so handlers see it for
    // the whole request.
    ctx.running = &running;
    const ServerConfig& config = *ctx.config;
    const auto reply = [&](const QString& text) { return sendReply(connection, config, text); };
    // A refusal returns false; result is set separately by each refusal that reports text.
    const auto refused = [reason](const QString& why) {
        if (reason) *reason = why;
        return false;
    };

    if (type == QLatin1String("TCPCNT")) {
        // The echo is answered without a password and always returns true; only the two fixed
        // codes 00 and 99 tell the outcome.
        if (env.systemCode == QLatin1String("ECHO")) {
            // The echo body is positional (store ID in 1-12, telephone after): it is passed
            // untrimmed so that a body of twelve blanks and a telephone keeps its fields.
            QString echoResult;
            const bool done = MsgIPEcho(ctx, request.mid(12), echoResult);
            reply(done ? QStringLiteral("ECHOTCPCNT00000000") : QStringLiteral("ECHOTCPCNT99000000"));
            return true;
        }
        // Upper-casing makes the password case-insensitive; the body was already trimmed of spaces
        // by Envelope::split.
        const QString candidate = env.body.toUpper();
        if (!verifyPassword(server.passwordHash(), candidate)) {
            // A wrong password also drops any earlier login of this connection.
            connection.setLogin({});
            reply(env.header + QStringLiteral("01") + kZeroCount + QStringLiteral("連線密碼錯誤"));
            return refused(QStringLiteral("wrong connection password"));
        }
        // A right password continues through the same checks and the table as any other request.
        connection.setLogin({true, candidate, server.passwordGeneration()});
    } else if (!loggedIn(connection, server)) {
        reply(env.header + QStringLiteral("01") + kZeroCount + QStringLiteral("連線密碼錯誤"));
        return refused(QStringLiteral("not logged in (no TCPCNT with the connection password)"));
    }

    // Eleven characters or fewer leaves the sub code incomplete; a 12-character request with an
    // empty body passes.
    if (request.size() <= 11) {
        result = QStringLiteral("訊息格式錯誤");
        reply(env.header + QStringLiteral("02") + kZeroCount + result);
        return refused(QStringLiteral("request shorter than its envelope (12 characters)"));
    }
    // Compared exactly: the system code is neither trimmed nor upper-cased.
    if (env.systemCode != config.apid) {
        result = QStringLiteral("系統代號錯誤");
        reply(env.header + QStringLiteral("04") + kZeroCount + result);
        return refused(QStringLiteral("system code ") + env.systemCode + QStringLiteral(" is not ") + config.apid);
    }

    for (const DispatchEntry& entry : table) {
        if (type != QLatin1String(entry.type)) continue;
        if (!entry.handler) {  // ECHOSV
            // ECHOSV answers code 00 with the client's own address as its text.
            reply(env.header + QStringLiteral("00") + kZeroCount + connection.peerAddress());
            return true;
        }
        QString handlerResult;
        bool answered = false;
        try {
            // True means the handler sent its own reply; false means handlerResult holds the
            // failure text.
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
        // The failure code comes from the row, and the call still returns true because the client
        // got an answer.
        reply(env.header + QLatin1String(entry.failureCode) + kZeroCount + result);
        return true;
    }

    result = QStringLiteral("未知的訊息類型");
    reply(env.header + QStringLiteral("05") + kZeroCount + result);
    return refused(QStringLiteral("unknown message type ") + type);
}

}  // namespace tcpsrv
