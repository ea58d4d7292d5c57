#pragma once
#include <QString>
#include <vector>
#include "printing/page_document.h"
#include "printing/print_context.h"

namespace tcpsrv {

struct SlipFormSettings;

// One station call of the slip form: the batch's items of station `kport`.
struct KPortCall {
    QString orderPID;
    QString orderTime;
    QString kport;
    QString printer;
    QString printList;  // "Y": the station slip
    QString printItem;  // "Y": the item slips
};

// Builds the station slip and the item slips of a station call, drawing the series and item
// numbers and writing KSMark, without printing: `documents` receives them in printing order
// and `slipNo` the series number (KPortSlipNo). `bellDone` is the bell flag at the start.
// False when the order header is missing (StatusMsg and activity log say so); true also
// when the station has nothing in the batch.
bool buildKPortSlips(PrintContext& ctx, const SlipFormSettings& settings, const KPortCall& call, bool bellDone,
                     std::vector<PageDocument>* documents, qint64* slipNo);

}  // namespace tcpsrv
