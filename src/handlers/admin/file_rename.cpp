#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "core/logs.h"
#include "handlers/admin/admin_handlers.h"
#include "handlers/admin/admin_request.h"
#include "net/envelope.h"

namespace tcpsrv {
namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgRENAME");

// "C:\DATA\MENU.MDB" -> "C:\DATA\MENU_050301.MDB"; a name without an extension gets the
// date at its end ("C:\DATA\MENU" -> "C:\DATA\MENU_050301").
QString datedName(const QString& source, const QDate& today) {
    const QString stamp = QLatin1Char('_') + today.toString(QStringLiteral("yyMMdd"));
    const qsizetype nameStart = std::max(source.lastIndexOf(QLatin1Char('\\')), source.lastIndexOf(QLatin1Char('/'))) + 1;
    const qsizetype dot = source.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart) return source + stamp;
    return source.left(dot) + stamp + source.mid(dot);
}

// Moves `from` onto `to`, replacing a file there in one step; across file systems the file is
// copied beside the target first, so a failure never leaves the target half written or gone.
bool moveReplacing(const QString& from, const QString& to, QString* error) {
    namespace fs = std::filesystem;
    const fs::path source(from.toStdU16String()), target(to.toStdU16String());
    std::error_code ec;
    fs::rename(source, target, ec);
    if (ec == std::errc::cross_device_link) {
        const fs::path staged(target.native() + ".moving");
        ec.clear();
        if (fs::copy_file(source, staged, fs::copy_options::overwrite_existing, ec)) {
            fs::rename(staged, target, ec);
            if (!ec) fs::remove(source, ec);
        }
        std::error_code ignored;
        if (ec) fs::remove(staged, ignored);
    }
    if (!ec) return true;
    *error = QString::fromLocal8Bit(ec.message()) + QStringLiteral(": ") + from + QStringLiteral(" -> ") + to;
    return false;
}

}  // namespace

bool MsgRENAME(RequestContext& ctx, const QString& body, QString& result) {
    result.clear();
    const QString argument = argumentAfterSixCharacters(body);
    const qsizetype comma = argument.indexOf(QLatin1Char(','));
    const QString source = comma < 0 ? argument : argument.left(comma);
    QString localSource;
    if (!existingLocalFile(ctx, trimSpaces(source), &localSource)) {
        result = source + QStringLiteral("不存在");
        return false;
    }
    // The new path as sent (the reply carries it so), trimmed for the move.
    const QString newPath = comma < 0 ? datedName(trimSpaces(source), ctx.runtime.platform().clock->now().date())
                                      : argument.mid(comma + 1).section(QLatin1Char(','), 0, 0);
    QString localTarget;
    if (!ctx.config->pathMap.toLocal(trimSpaces(newPath), &localTarget)) {
        ErrLogBox(kProc, Failure{76, QStringLiteral("path not found: ") + trimSpaces(newPath)});
        return false;
    }
    // A file already at the new path is replaced. A new path naming the source itself (in any
    // letter case) leaves the file as it is instead of deleting it first.
    QString error;
    if (!moveReplacing(localSource, localTarget, &error)) {
        ErrLogBox(kProc, Failure{75, error});
        return false;
    }
    sendAdminReply(ctx, kProc, QStringLiteral("RENAME"), newPath);
    return true;
}

}  // namespace tcpsrv
