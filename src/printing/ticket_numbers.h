#pragma once
#include <QString>
#include "printing/print_context.h"

namespace tcpsrv {

// Number of an order ticket (series "O", NoBy = the order's numbering date), shared by the
// raw and page forms of the ticket. Unless `copy`, draws the next number and remembers it
// as the receipt form's current ticket number; when the number cannot be drawn, sets
// StatusMsg "點單自動跳號錯誤:" & NoBy, writes that text to the application log ("GetNextXXNo")
// and uses 0. A copy returns the remembered number ("" before the first ticket).
QString orderTicketNumber(PrintContext& ctx, bool copy);

// The series number of a station's kitchen tickets: the next number of series `kport`
// (a station code of more than four characters uses its last four characters with NoBy =
// the last six characters of the numbering date & "KP"). False when numbering failed.
bool drawStationSlipNo(PrintContext& ctx, const QString& kport, qint64* slipNo);

}  // namespace tcpsrv
