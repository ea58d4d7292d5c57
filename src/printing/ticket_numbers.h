#pragma once
#include <QString>
#include "printing/print_context.h"

namespace tcpsrv {

// The number an order ticket prints (series "O", NoBy = the order's numbering date), shared
// by the raw and page forms of the ticket. A ticket draws it as it is built; a copy repeats
// the number of the ticket it copies and draws none.
struct OrderTicketNumber {
    bool copy = false;
    QString number;  // "0012"; "" until drawn
};

// The number for the ticket being built: a copy's number as it is; otherwise the next number
// of the series, kept in `number` for a copy that follows. When the number cannot be drawn,
// sets StatusMsg "點單自動跳號錯誤:" & NoBy, writes that text to the application log
// ("GetNextXXNo") and uses 0.
QString takeOrderTicketNumber(PrintContext& ctx, OrderTicketNumber& number);

// The series number of a station's kitchen tickets: the next number of series `kport`
// (a station code of more than four characters uses its last four characters with NoBy =
// the last six characters of the numbering date & "KP"). False when numbering failed.
bool drawStationSlipNo(PrintContext& ctx, const QString& kport, qint64* slipNo);

}  // namespace tcpsrv
