#include "platform/login_name.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QProcessEnvironment>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace tcpsrv::platform {

QString loginName() {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERNAME");
#else
    // The account of the process; the environment is only a fallback (it can be changed).
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
#endif
}

}  // namespace tcpsrv::platform
