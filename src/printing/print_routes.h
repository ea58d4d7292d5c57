#pragma once
#include <QString>
#include "printing/print_context.h"

namespace tcpsrv {

// ---- Routing: which ticket goes to which printer, chosen from the settings of
// application "VQ3", section "KP" at the moment of printing. A printer problem never fails
// the request: it is reported through StatusMsg, the console and the logs.

// Everything an order request prints for its stored batch: the kitchen list (OPrinter2),
// the order ticket (PrintOrder), the kitchen station "PK" and the bar station "PB".
void printOrderBatch(PrintContext& ctx, const QString& orderPID, const QString& orderTime);

// Every ticket of one batch of an item return: take-away ticket (take-out orders only),
// order ticket and its copy, pack ticket, stations "PK" and "PB".
void ItemReturn_Print(PrintContext& ctx, const QString& orderPID, const QString& orderTime);

// The order ticket in the form chosen by PrintOrder. With `copy`, the ticket repeats the
// last ticket number and an empty or unknown kind is silently skipped.
void printOrderTicket(PrintContext& ctx, const QString& orderPID, const QString& orderTime, bool copy);

// One kitchen station ("PK" or "PB") by its printer type setting, followed by the KPMark
// update of the station's items of the batch.
void printStation(PrintContext& ctx, const QString& orderPID, const QString& orderTime,
                  const QString& kport);

// Writes `slip` into KPMark of the batch's items of the station.
bool updateStationSlip(PrintContext& ctx, const QString& orderPID, const QString& orderTime,
                       const QString& kport, const QString& slip);

// ---- Page-printed forms (page channel on named printers). They are implemented by the
// page-printing module; the placeholder in page_routes_placeholder.cpp sets StatusMsg to a
// "not available" text and prints nothing. Each returns true when its ticket was printed.

// Kitchen list of a batch; `printer` empty means the setting OPrinter2.
bool Print_KList(PrintContext& ctx, const QString& pvOrderPID, const QString& pvOrderTime,
                 const QString& pvKPortPrinter = QString());
// Order ticket, layout "TM-88II" and "TM-88S1" (printer OPrinter).
bool PrintOrder(PrintContext& ctx, const QString& pvOrderPID, const QString& pvOrderTime, bool pvCopy);
bool PrintOrderS1(PrintContext& ctx, const QString& pvOrderPID, const QString& pvOrderTime, bool pvCopy);
// Station slips of `pvKPort` on printer `pvPrinter`; `kPortSlipNo` receives the series number.
bool PrintKPort(PrintContext& ctx, const QString& pvOrderPID, const QString& pvOrderTime,
                const QString& pvKPort, const QString& pvPrinter, const QString& pvPrintList,
                const QString& pvPrintItem, qint64* kPortSlipNo);
// Take-away number ticket (printer ToGoPrinter) and pack ticket (printer PackPrinter).
bool PrintToGo(PrintContext& ctx, const QString& pvTblName, const QString& pvTblSeq,
               const QString& pvOrderTime);
bool PrintPack(PrintContext& ctx, const QString& pvTblName, const QString& pvTblSeq,
               const QString& pvOrderTime);

// The status text the placeholder page routes report.
QString pageFormNotAvailableText(const QString& form);

}  // namespace tcpsrv
