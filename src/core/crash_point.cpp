/*
 * Reads `TCPSRV_CRASH_AT` once, on the first call, and compares each later point name against that
 * value.
 */
#include "core/crash_point.h"

#include <QByteArray>
#include <unistd.h>

namespace tcpsrv {

void crashPoint(const char* point) {
    static const QByteArray chosen = qgetenv("TCPSRV_CRASH_AT");
    if (!chosen.isEmpty() && chosen == point) ::_exit(86);
}

}  // namespace tcpsrv
