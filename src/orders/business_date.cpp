#include "orders/business_date.h"

#include <QDateTime>
#include "core/date_format.h"
#include "db/parameters.h"

namespace tcpsrv {

QDate orderBusinessDate(DbConnection& db, const QDate& today) {
    QString value;
    if (getParamValue(db, QStringLiteral("OPDATE"), &value)) {
        const QDateTime parsed = parseDateTime(value.trimmed());
        if (parsed.isValid()) return parsed.date();
    }
    return today;
}

}  // namespace tcpsrv
