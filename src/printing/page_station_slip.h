#pragma once
#include <QString>
#include <vector>
#include "printing/page_document.h"
#include "printing/page_ticket_common.h"
#include "printing/station_slip_rows.h"

namespace tcpsrv {

// What the station slip prints besides the shared slip values.
struct StationSlipValues {
    const StationCall& call;
    const OrderHeaderRow& header;
    QString title;           // the series title ("熱炒出菜單-0001")
    qint64 slipNo = 0;
    QString orderUser;       // OrderUserID of the batch's first item
    bool takeAway = false;
    bool headingRed = false;  // chkPrintKPortRED
    const std::vector<OrderItemRow>& rows;
};

// Lays out the station slip (heading, order values, one row per item with its add-ons
// folded, the count) and keeps it in `run`. Returns the number of items it counted.
int layoutStationSlip(SlipLayout& run, const StationSlipValues& slip);

}  // namespace tcpsrv
