#pragma once
#include <QString>
#include <memory>
#include "db/db_session.h"
#include "net/reply_sink.h"
#include "net/runtime.h"

namespace tcpsrv {

struct IntakeEntry;

// Everything a request handler may use. The configuration and the service snapshot are the
// ones in force when the request started; other values here are local to the request.
struct RequestContext {
    int slot = 0;
    QString peerAddress;
    QString subCode;
    ReplySink& reply;
    DbSession& db;
    Runtime& runtime;
    std::shared_ptr<const ServerConfig> config;
    std::shared_ptr<const ServiceSnapshot> service;
    // Set when the request is an order or return replayed from the intake journal at start.
    const IntakeEntry* replay = nullptr;
    // The request among the running ones (short ones go ahead of long replies); null where
    // nothing waits for it (a replay at start, a test).
    ShortRequestsFirst::Running* running = nullptr;

    ServerState& state() const { return runtime.state(); }
    Console& console() const { return runtime.console(); }
    SettingsStore& settings() const { return runtime.settings(); }

    // peer address & "(" & slot & ")", the kind of console rows about this connection.
    QString slotLabel() const { return peerAddress + QLatin1Char('(') + QString::number(slot) + QLatin1Char(')'); }
    // mvAPID & type & "00" & count & text & terminator, in one send.
    bool sendSuccess(const QString& type, const QString& count, const QString& text);
};

// A request handler: true when it has sent its own reply; false when it has sent nothing
// and `result` holds the reason (the dispatcher answers with the type's failure code).
using RequestHandler = bool (*)(RequestContext& ctx, const QString& body, QString& result);

}  // namespace tcpsrv
