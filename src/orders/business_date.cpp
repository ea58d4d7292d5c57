/*
 * Picks an order's business date from the OPDATE parameter, falling back to the given day.
 */
#include "orders/business_date.h"

#include <QDateTime>
#include "core/date_format.h"
#include "db/parameters.h"

namespace tcpsrv {

QDate orderBusinessDate(const QString& opDate, const QDate& today) {
    if (!opDate.isEmpty()) {
        const QDateTime parsed = parseDateTime(opDate.trimmed());
        if (parsed.isValid()) return parsed.date();
    }
    return today;
}

QDate orderBusinessDate(DbConnection& db, const QDate& today) {
    QString value;
    // The read's success is not checked; an empty or unparsable value still yields today.
    getParamValue(db, QStringLiteral("OPDATE"), &value);
    return orderBusinessDate(value, today);
}

}  // namespace tcpsrv
