#pragma once
#include <functional>
#include "printing/ticket_sink.h"

namespace tcpsrv {

class ServerState;

// Writes one raw ticket to its port's destination (runs on the destination's delivery
// worker): open, `init`, the initialisation wait, `body`, close. A write that makes no
// progress for 10 seconds fails. False after reporting a failure through StatusMsg, the
// console's status line, the activity log and the error log.
bool writeRawTicket(const RawTicket& ticket, ServerState& state);

// The same without the report: false with the status text and the reason.
// `cancelled` (optional) ends a connection attempt or a stalled write early.
bool tryWriteRawTicket(const RawTicket& ticket, QString* status, QString* reason,
                       const std::function<bool()>& cancelled = {});
// The report of a failed raw ticket: StatusMsg, the console's status line, the activity log
// and the error log.
void reportRawTicketFailure(const RawTicket& ticket, ServerState& state, const QString& status, const QString& reason);

}  // namespace tcpsrv
