#pragma once
#include <QString>
#include <span>
#include "net/connection_state.h"
#include "net/request_context.h"

namespace tcpsrv {

// One row of the dispatch table; rows are tried in order, the first match wins.
// A null handler marks ECHOSV, which the dispatcher answers itself.
struct DispatchEntry {
    const char* type;
    const char* failureCode;
    RequestHandler handler;
};

using DispatchTable = std::span<const DispatchEntry>;

// The dispatcher: checks the envelope, the password, the length and the system code, runs
// the handler and sends the failure reply when the handler did not answer. True when the
// request was carried out or its handler's failure was answered; false when it was refused
// (result holds the refusal text; empty for a wrong password) or the dispatcher failed.
// `reason`, when given, gets why a request was refused in words for the console's
// standard-error line ("wrong connection password").
bool ExecMsg(const QString& request, QString& result, ConnectionState& connection, Runtime& runtime,
             DispatchTable table, QString* reason = nullptr);

// True when ExecMsg answers the request without running a handler that may reach a database
// or take long: ECHOSV, the refusals (password, format, system code, unknown type) and the
// IP echo while it is set to update nothing. The connection answers these on its own thread.
bool answersAtOnce(const QString& request, const ConnectionState& connection, Runtime& runtime, DispatchTable table);

}  // namespace tcpsrv
