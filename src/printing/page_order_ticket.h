#pragma once
#include <QString>
#include "printing/page_document.h"
#include "printing/print_context.h"

namespace tcpsrv {

struct ReceiptFormSettings;

// The two page layouts of the order ticket, built without printing (the ticket number is
// drawn unless `copy`). False when the order header or its items are missing; nothing
// is built then. PrintOrder and PrintOrderS1 (print_routes.h) print what these build.
bool buildOrderTicketS1(PrintContext& ctx, const ReceiptFormSettings& settings, const QString& orderPID,
                        const QString& orderTime, bool copy, PageDocument* document);
bool buildOrderTicketII(PrintContext& ctx, const ReceiptFormSettings& settings, const QString& orderPID,
                        const QString& orderTime, bool copy, PageDocument* document);

}  // namespace tcpsrv
