/*
 * Formats FtpLogin as "user@host:port" for error texts. An empty user shows as anonymous, and a
 * bare IPv6 host such as ::1 becomes [::1] so its colons stay apart from the port's.
 */
#include "platform/platform.h"

namespace tcpsrv::platform {

QString FtpLogin::describe() const {
    const QString shownHost = host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))
                                  ? QLatin1Char('[') + host + QLatin1Char(']')
                                  : host;
    return (user.isEmpty() ? QStringLiteral("anonymous") : user) + QLatin1Char('@') + shownHost + QLatin1Char(':') +
           QString::number(port);
}

}  // namespace tcpsrv::platform
