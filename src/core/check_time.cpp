/*
 * Checks a time of day typed as "HHMM" and rewrites it as "HH:mm". Example: "0930" becomes
 * "09:30", while "2460" is rejected on its minutes.
 */
#include "core/check_time.h"

namespace tcpsrv {

bool CheckTime(QString* time, QString* message, bool emptyAllowed) {
    if (time->isEmpty()) return emptyAllowed;
    // Four digits and nothing else: signs, blanks, points or exponents make no time.
    bool digits = time->size() == 4;
    for (QChar c : *time) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits) {
        *message = QStringLiteral("請輸入四碼數字");
        return false;
    }
    // The digit check above guarantees that `left` and `mid` each see two ASCII digits.
    const int hours = time->left(2).toInt();
    const int minutes = time->mid(2, 2).toInt();
    if (hours > 23) {
        *message = QStringLiteral("小時要在0-23之間");
        return false;
    }
    if (minutes > 59) {
        *message = QStringLiteral("分鐘要在0-59之間");
        return false;
    }
    *time = time->left(2) + QLatin1Char(':') + time->mid(2, 2);
    return true;
}

}  // namespace tcpsrv
