/*
 * Shared steps of the raw ticket builders: asking the ticket sink whether a port can take a
 * ticket, reading the order header, and handing the finished bytes to the sink with ESC @ as their
 * init.
 */
#include "printing/raw_ticket_frame.h"

#include "core/logs.h"
#include "printing/print_notice.h"
#include "printing/raw_text.h"
#include "printing/ticket_sink.h"

namespace tcpsrv {

std::optional<PortRoute> readyPort(PrintContext& ctx, const QString& port) {
    PortRoute route = portRoute(ctx.config, port);
    if (ctx.tickets.isPortReady(route)) return route;
    printNotice(ctx, QStringLiteral("連接埠無法使用:") + port);
    return std::nullopt;
}

bool readTicketHeader(PrintContext& ctx, const QString& orderPID, const QString& procedure,
                      const QString& missingText, OrderHeaderRow* header) {
    // A header already read for the same order in this batch is reused without a query.
    if (ctx.batchHeader && ctx.batchHeader->OrderPID == orderPID) {
        *header = *ctx.batchHeader;
        return true;
    }
    Failure failure;
    if (readOrderHeader(ctx.db, openOrderHeaderSql(orderPID), header, &failure)) {
        // The header read is cached, so the next ticket of the batch for this order skips the
        // query.
        ctx.batchHeader = *header;
        return true;
    }
    // A set failure means the query itself failed; an unset one means no open order row matched.
    if (failure.isSet()) {
        ErrLog(procedure, failure);
    } else {
        showStatus(ctx, missingText);
        printNotice(ctx, missingText);
    }
    return false;
}

void deliverRawTicket(PrintContext& ctx, const QString& procedure, const PortRoute& port, const QByteArray& body) {
    ctx.tickets.deliver(RawTicket{procedure, port, escpos::initialize(), body, std::nullopt});
}

}  // namespace tcpsrv
