#pragma once
#include <QString>
#include <vector>
#include "printing/print_context.h"
#include "printing/station_slip_rows.h"

namespace tcpsrv {

// The numbers of a station call of the slip form and the marks that keep them: the series
// number of the station slip and the item slip numbers (KSMark) of its rows.

// The series of a station call: for a batch not sent yet (KPMark of the first item empty)
// the next number of the station's series, titled department & "出菜單-" & number; for a
// batch sent before the number it was sent with, titled "補印單-" (a reprint) unless the
// kitchen type is an add-on kitchen ("AK", "KA").
struct StationSeries {
    qint64 slipNo = 0;
    QString title;
};
StationSeries stationSeries(PrintContext& ctx, const StationCall& call, const StationBatch& batch);

// The item slip number of a row: for a row numbered before "補" & KSMark (a reprint, with
// an application-log row "補印菜條" unless `longMode`); otherwise the next number of series
// "S" & the station code without its first letter (a code of more than four characters
// uses its last four, with NoBy = the last six characters of the numbering date & "KS").
QString itemSlipNumber(PrintContext& ctx, const StationCall& call, const OrderItemRow& row, bool longMode, bool* isNew);

// Writes the item slip number into KSMark of one row (failures go to the error log under
// `procedure`).
void markItemSlip(PrintContext& ctx, const OrderItemRow& row, const QString& slipNo, const QString& procedure);
// The same for rows[from + 1 .. to], the add-ons an item slip took.
void markAddOnSlips(PrintContext& ctx, const std::vector<OrderItemRow>& rows, size_t from, size_t to,
                    const QString& slipNo, const QString& procedure);
// A summed row stands for every open row of the batch with the same values: all get it.
void markSummedItemSlip(PrintContext& ctx, const StationCall& call, const OrderItemRow& row, const QString& slipNo);

}  // namespace tcpsrv
