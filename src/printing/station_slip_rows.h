#pragma once
#include <QString>
#include <vector>
#include "printing/print_context.h"
#include "printing/ticket_rows.h"

namespace tcpsrv {

struct SlipFormSettings;

// One station call of the slip form: the batch's items of station `kport` on `printer`.
struct StationCall {
    QString orderPID;
    QString orderTime;
    QString kport;
    QString printer;
    QString printList;  // "Y": the station slip
    QString printItem;  // "Y": the item slips
};

// What a station call reads before it numbers and lays out its slips.
struct StationBatch {
    OrderHeaderRow header;
    QString orderRemark;  // the header remark, with "/" & TblName of every merged table
    QString areaRemark;   // TBLAREA Remark of the order's area ("RED": red slips)
    std::vector<OrderItemRow> items;  // the batch's rows of the station, by ListNo
    QString department;   // the KPTYPE description of the first item's kitchen type (or the code)
};

// Reads the open order's header, its remarks and the station's items of the batch, and
// with items the department. False when the header is missing (StatusMsg and the activity
// log say "無法讀取點單主檔:" & the order); failed queries go to the error log.
bool readStationBatch(PrintContext& ctx, const StationCall& call, StationBatch* batch);

// The rows of the station slip: the items as they are, or in menu order (KPSortByType "S"),
// or summed per item (KPSortByType "Y").
std::vector<OrderItemRow> readStationSlipRows(PrintContext& ctx, const SlipFormSettings& settings,
                                              const StationCall& call, const StationBatch& batch);

// The rows of the item slips: summed per item with user and batch (KPSortByType "ITEM",
// each carrying the order and table), the menu-order rows whole ("S") or the batch's rows
// again ("Y") after a station slip; otherwise the rows the station slip printed, or the
// items when there was none.
std::vector<OrderItemRow> readItemSlipRows(PrintContext& ctx, const SlipFormSettings& settings,
                                           const StationCall& call, const StationBatch& batch, bool stationPrinted,
                                           const std::vector<OrderItemRow>& slipRows);

// A take-away order for the slips: area 90 or more, or an order number beginning "外賣",
// "外帶", "外送" or "(外".
bool isTakeAwayOrder(const OrderHeaderRow& header, const QString& orderPID);

}  // namespace tcpsrv
