#pragma once
#include <QString>
#include "printing/page_document.h"
#include "printing/print_context.h"
#include "printing/ticket_numbers.h"

namespace tcpsrv {

struct ReceiptFormSettings;

// The two page layouts of the order ticket, built without printing; the ticket takes its
// number from `number` once its rows are read. False when the order header or its items
// are missing; nothing is built then. printOrderTicketS1 and printOrderTicketII
// (print_routes.h) print what these build.
bool buildOrderTicketS1(PrintContext& ctx, const ReceiptFormSettings& settings, const QString& orderPID,
                        const QString& orderTime, OrderTicketNumber& number, PageDocument* document);
bool buildOrderTicketII(PrintContext& ctx, const ReceiptFormSettings& settings, const QString& orderPID,
                        const QString& orderTime, OrderTicketNumber& number, PageDocument* document);

}  // namespace tcpsrv
