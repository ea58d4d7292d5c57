#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include "printing/port_destination.h"
#include "printing/print_context.h"
#include "printing/ticket_rows.h"

namespace tcpsrv {

// What every raw receipt ticket does around its own lines.

// The port when the ticket sink can take a ticket for it; otherwise the notice
// "連接埠無法使用:" & port, and nothing.
std::optional<PortRoute> readyPort(PrintContext& ctx, const QString& port);

// The open order's header. A failed query goes to the error log under `procedure`; a
// missing order sets StatusMsg and gives the notice `missingText`.
bool readTicketHeader(PrintContext& ctx, const QString& orderPID, const QString& procedure,
                      const QString& missingText, OrderHeaderRow* header);

// Hands the ticket (ESC @, then `body`) to the ticket sink.
void deliverRawTicket(PrintContext& ctx, const QString& procedure, const PortRoute& port, const QByteArray& body);

}  // namespace tcpsrv
