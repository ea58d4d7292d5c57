/*
 * Splits ticket numbers into a prefix and a numeric part, then rebuilds the numbers of a range
 * from them so that one row can be written per ticket.
 */
#include "handlers/masterdata/ticket_numbers.h"

#include <cmath>
#include "core/numeric_text.h"

namespace tcpsrv {

double fmTK101_GetNotNumCode(const QString& ticketNo, QString* prefix) {
    qsizetype digit = 0;
    while (digit < ticketNo.size() && !(ticketNo[digit] >= u'0' && ticketNo[digit] <= u'9')) ++digit;
    if (prefix) *prefix = ticketNo.left(digit);
    return Val(QStringView(ticketNo).mid(digit));
}

bool TicketRange::fromNumbers(const QString& firstNo, const QString& lastNo, TicketRange* range, QString* reason) {
    QString firstPrefix;
    const double first = std::floor(fmTK101_GetNotNumCode(firstNo.trimmed(), &firstPrefix));
    const double last = std::floor(fmTK101_GetNotNumCode(lastNo.trimmed(), &range->prefix));
    constexpr double kLargestNumber = 1e15;  // beyond this a double no longer counts in ones
    if (last < first || last - first + 1 > double(kMaxTickets) || last > kLargestNumber) {
        *reason = QStringLiteral("票券號碼範圍錯誤,起號 = ") + firstNo + QStringLiteral(" 迄號 = ") + lastNo +
                  QStringLiteral(",每批最多") + QString::number(kMaxTickets) + QStringLiteral("張");
        return false;
    }
    range->first = qint64(first);
    range->last = qint64(last);
    // The width counts every character after the first number's prefix: "A0098" gives 4, so the
    // value 99 is written "A0099". A wider value is never cut, because rightJustified only pads:
    // with width 2 from "X98", 100 gives "X100".
    range->width = int(firstNo.trimmed().size() - firstPrefix.size());
    return true;
}

QString TicketRange::number(qint64 value) const {
    return prefix + QString::number(value).rightJustified(width, u'0');
}

}  // namespace tcpsrv
