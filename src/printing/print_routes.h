#pragma once
#include <QString>
#include "core/failure.h"
#include "printing/print_context.h"
#include "printing/ticket_numbers.h"
#include "printing/ticket_sink.h"

namespace tcpsrv {

// ---- Routing: which ticket goes to which printer, chosen from the settings of
// application "VQ3", section "KP" at the moment of printing. A printer problem never fails
// the request: it is reported through StatusMsg, the console and the logs.

// Everything an order request prints for its stored batch: the kitchen list (OPrinter2),
// the order ticket (PrintOrder), the kitchen station "PK" and the bar station "PB".
void printOrderBatch(PrintContext& ctx, const QString& orderPID, const QString& orderTime);

// Every ticket of one batch of an item return: take-away ticket (take-out orders only),
// order ticket and its copy, pack ticket, stations "PK" and "PB".
void printReturnBatch(PrintContext& ctx, const QString& orderPID, const QString& orderTime);

// The order ticket in the form chosen by PrintOrder, numbered by `number` (a copy repeats
// the number of the ticket it copies; an empty or unknown kind is then silently skipped).
void printOrderTicket(PrintContext& ctx, const QString& orderPID, const QString& orderTime,
                      OrderTicketNumber& number);

// One kitchen station ("PK" or "PB") by its printer type setting, followed by the KPMark
// update of the station's items of the batch.
void printStation(PrintContext& ctx, const QString& orderPID, const QString& orderTime, const QString& kport);

// Writes `slip` into KPMark of the batch's items of the station.
bool updateStationSlip(PrintContext& ctx, const QString& orderPID, const QString& orderTime,
                       const QString& kport, const QString& slip);

// The KPMark of a station ticket that was delivered (`value` = its slip) or given up
// ("9999"). A slip does not replace the failure mark another document of the same station
// call left.
bool writeStationMark(DbConnection& db, const SlipMark& mark, const QString& value, Failure* failure);

// ---- Page-printed forms (page channel on named printers). Each returns true when its
// ticket was handed to the ticket sink.

// Kitchen list of a batch on `printer` (empty: the setting OPrinter2).
bool printKitchenList(PrintContext& ctx, const QString& orderPID, const QString& orderTime,
                      const QString& printer = QString());
// Order ticket, layout "TM-88II" and "TM-88S1" (printer OPrinter).
bool printOrderTicketII(PrintContext& ctx, const QString& orderPID, const QString& orderTime,
                        OrderTicketNumber& number);
bool printOrderTicketS1(PrintContext& ctx, const QString& orderPID, const QString& orderTime,
                        OrderTicketNumber& number);
// Station slips of `kport` on `printer`; `slipNo` receives the series number (KPortSlipNo).
// When the ticket sink marks on delivery, the documents carry the KPMark to write, and
// `failureText` for a give-up (the same holds for the raw station tickets).
bool printStationSlips(PrintContext& ctx, const QString& orderPID, const QString& orderTime, const QString& kport,
                       const QString& printer, const QString& printList, const QString& printItem, qint64* slipNo,
                       const QString& failureText = QString());
// Take-away number ticket (printer ToGoPrinter) and pack ticket (printer PackPrinter).
bool printToGoTicket(PrintContext& ctx, const QString& tblName, const QString& tblSeq, const QString& orderTime);
bool printPackTicket(PrintContext& ctx, const QString& tblName, const QString& tblSeq, const QString& orderTime);

}  // namespace tcpsrv
