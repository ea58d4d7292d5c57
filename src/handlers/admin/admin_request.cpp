/*
 * Helpers shared by the admin handlers: they extract the request argument, map a client path
 * through the configured path map to an existing local file or folder, and log and reply naming
 * the requesting client.
 */
#include "handlers/admin/admin_request.h"

#include <QFileInfo>
#include "core/logs.h"
#include "net/envelope.h"

namespace tcpsrv {

QString argumentAfterSixCharacters(const QString& body) { return trimSpaces(body.mid(6)); }

bool argumentAfterFirstBlank(const QString& body, QString* argument) {
    // For "DELRFL x.txt" the blank is at index 6, and mid(6) keeps it for the trim to remove. A
    // body without a blank returns false and leaves *argument untouched.
    const qsizetype blank = body.indexOf(QLatin1Char(' '));
    if (blank < 0) return false;
    *argument = trimSpaces(body.mid(blank));
    return true;
}

bool existingLocalFile(const RequestContext& ctx, const QString& clientPath, QString* localPath) {
    return ctx.config->pathMap.toLocal(clientPath, localPath) && QFileInfo(*localPath).isFile();
}

bool existingLocalFolder(const RequestContext& ctx, const QString& clientPath, QString* localPath) {
    return ctx.config->pathMap.toLocal(clientPath, localPath) && QFileInfo(*localPath).isDir();
}

QString withSeparator(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'))) return folder;
    return folder + QLatin1Char('\\');
}

void logAdminAction(const RequestContext& ctx, const QString& text) {
    WriteLog(text + QStringLiteral(" (") + ctx.slotLabel() + QLatin1Char(')'));
}

void sendAdminReply(RequestContext& ctx, const QString& proc, const QString& type, const QString& text) {
    // The status sent is always "000000". A failed send is only logged, and the caller is not
    // told.
    if (!ctx.sendSuccess(type, QStringLiteral("000000"), text))
        ErrLogBox(proc, Failure{-1, QStringLiteral("reply not sent: connection closed (") + ctx.slotLabel() + QLatin1Char(')')});
}

}  // namespace tcpsrv
