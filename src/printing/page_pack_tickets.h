#pragma once
#include <QString>
#include "printing/page_document.h"
#include "printing/print_context.h"

namespace tcpsrv {

struct ReceiptFormSettings;

// The take-away number ticket ("<號碼單>") and the pack ticket ("<打包單>") on page
// printers, built without printing. The pack ticket is false (nothing built) when the
// header is missing or the batch has nothing to pack.
PageDocument buildToGoTicket(PrintContext& ctx, const ReceiptFormSettings& settings, const QString& tblName,
                             const QString& tblSeq, const QString& orderTime);
bool buildPackTicket(PrintContext& ctx, const ReceiptFormSettings& settings, const QString& tblName,
                     const QString& tblSeq, const QString& orderTime, PageDocument* document);

}  // namespace tcpsrv
