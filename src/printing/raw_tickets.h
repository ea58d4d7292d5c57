#pragma once
#include <QString>
#include "printing/print_context.h"
#include "printing/ticket_numbers.h"

namespace tcpsrv {

// Receipt printer tickets on a raw port ("LPT1", "LPT2", "COM1" ... "COM4"). Each builds
// its bytes inside the request and hands them to the ticket sink; true when the ticket was
// handed over. A port that is not ready gives the notice "連接埠無法使用:" & port.

// Order ticket of a batch (all batches with chkPrintOrderListAll). The ticket takes its
// number from `number` (the raw form draws it for the series without printing it).
bool printRawOrderTicket(PrintContext& ctx, const QString& orderPID, const QString& orderTime, const QString& port,
                         OrderTicketNumber& number);

// Kitchen tickets of one station for a batch: the list ticket (printList "Y") and one item
// ticket per item (printItem "Y"). `slipNo` receives the series number when the station
// has items in the batch (it is left untouched otherwise).
bool printRawStationTickets(PrintContext& ctx, const QString& orderPID, const QString& orderTime,
                            const QString& kport, const QString& port, const QString& printList,
                            const QString& printItem, qint64* slipNo, const QString& failureText = QString());

// Take-away number ticket and pack ticket of a batch.
bool printRawToGoTicket(PrintContext& ctx, const QString& tblName, const QString& tblSeq, const QString& orderTime,
                        const QString& port);
bool printRawPackTicket(PrintContext& ctx, const QString& tblName, const QString& tblSeq, const QString& orderTime,
                        const QString& port);

// The printed name of an item: " -" & name for set components ("S2", "SX"), " (" & name &
// ") " for add-ons ("A1", "T1", "AN", "TN"), then "-" & PriceCap when there is one.
QString kitchenItemName(const QString& itemName, const QString& itemType, const QString& priceCap);

}  // namespace tcpsrv
