#pragma once
#include <QString>
#include "printing/print_context.h"

namespace tcpsrv {

// Receipt printer tickets on a raw port ("LPT1", "LPT2", "COM1" ... "COM4"). Each builds
// its bytes inside the request and queues them for the port's destination; true when the
// ticket was queued. A port that is not ready gives the notice "連接埠無法使用:" & port.

// Order ticket of a batch (all batches with chkPrintOrderListAll). `pvCopy` repeats the
// last ticket number instead of drawing one.
bool TM_LPTorder(PrintContext& ctx, const QString& pvOrderPID, const QString& pvOrderTime,
                 const QString& pvLPTport, bool pvCopy = false);

// Kitchen tickets of one station for a batch: the list ticket (pvPrintList "Y") and one
// item ticket per item (pvPrintItem "Y"). `kPortSlipNo` receives the series number when the
// station has items in the batch (it is left untouched otherwise).
bool TM_LPTKPort(PrintContext& ctx, const QString& pvOrderPID, const QString& pvOrderTime,
                 const QString& pvKPort, const QString& pvLPTport, const QString& pvPrintList,
                 const QString& pvPrintItem, qint64* kPortSlipNo);

// Take-away number ticket and pack ticket of a batch.
bool TM_LPTtogo(PrintContext& ctx, const QString& pvTblName, const QString& pvTblSeq,
                const QString& pvOrderTime, const QString& pvLPTport);
bool TM_LPTpack(PrintContext& ctx, const QString& pvTblName, const QString& pvTblSeq,
                const QString& pvOrderTime, const QString& pvLPTport);

// The printed name of an item: " -" & name for set components ("S2", "SX"), " (" & name &
// ") " for add-ons ("A1", "T1", "AN", "TN"), then "-" & PriceCap when there is one.
QString kitchenItemName(const QString& itemName, const QString& itemType, const QString& priceCap);

}  // namespace tcpsrv
