#pragma once
#include <QString>

namespace tcpsrv {

// The numeric part of a ticket number ("A0098" → 98); `prefix` gets the text before its
// first digit ("A"). No digit: the whole text is the prefix and the numeric part is 0.
double fmTK101_GetNotNumCode(const QString& ticketNo, QString* prefix);

// The ticket numbers of a sold batch: every value from the first number's numeric part to
// the last one's, written as the last number's prefix and the value with leading zeros to
// the width of the first number's digits; a value with more digits keeps them all
// (X98 … X102 gives X98, X99, X100, X101, X102).
struct TicketRange {
    static constexpr qint64 kMaxTickets = 100000;

    QString prefix;
    qint64 first = 0;
    qint64 last = 0;
    int width = 0;

    // False with `reason` when the last number is below the first or the batch would hold
    // more than kMaxTickets tickets.
    static bool fromNumbers(const QString& firstNo, const QString& lastNo, TicketRange* range, QString* reason);
    qint64 count() const { return last - first + 1; }
    QString number(qint64 value) const;
};

}  // namespace tcpsrv
