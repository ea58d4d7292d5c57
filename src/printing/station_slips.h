#pragma once
#include <QString>
#include <vector>
#include "printing/page_document.h"
#include "printing/print_context.h"
#include "printing/station_slip_rows.h"

namespace tcpsrv {

struct SlipFormSettings;

// Builds the station slip and the item slips of a station call: reads the batch, draws the
// series and item numbers and writes KSMark, and lays the slips out without printing them.
// `documents` receives them in printing order and `slipNo` the series number (KPortSlipNo).
// `bellDone` is the bell flag at the start. False when the order header is missing (StatusMsg
// and the activity log say so); true also when the station has nothing in the batch.
bool buildStationSlips(PrintContext& ctx, const SlipFormSettings& settings, const StationCall& call, bool bellDone,
                       std::vector<PageDocument>* documents, qint64* slipNo);

}  // namespace tcpsrv
