#include <QDir>
#include <QFileInfo>

#include "core/file_utils.h"
#include "core/logs.h"
#include "handlers/admin/admin_handlers.h"
#include "handlers/admin/admin_request.h"
#include "net/envelope.h"
#include "platform/wildcard.h"

namespace tcpsrv {
namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgLSFILE");

QString fileNamePart(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

QString timeText(const QDateTime& time) { return time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")); }

}  // namespace

bool MsgLSFILE(RequestContext& ctx, const QString& body, QString& result) {
    result.clear();
    QString argument = argumentAfterSixCharacters(body);
    if (argument == QLatin1String("\\")) argument.clear();
    QString folder = trimSpaces(GetPath(argument));
    QString name = trimSpaces(fileNamePart(argument));
    // The program folder of the default installation.
    if (folder.isEmpty()) folder = QStringLiteral("C:\\") + trimSpaces(ctx.config->apid) + QStringLiteral("\\EXE");

    QString localFolder;
    if (!existingLocalFolder(ctx, folder, &localFolder)) {
        result = folder + QStringLiteral("不存在");
        return false;
    }
    if (name.isEmpty()) name = QStringLiteral("*.*");
    QString localFile;
    if (!name.contains(QLatin1Char('*')) && !existingLocalFile(ctx, folder + QLatin1Char('\\') + name, &localFile)) {
        result = folder + QLatin1Char('\\') + name + QStringLiteral("不存在");
        return false;
    }

    // Ordinary files only: no folders, no hidden files, no devices, pipes or sockets. By name, the
    // order the clients' own file system lists them in.
    const QFileInfoList entries =
        QDir(localFolder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    const QString shownFolder = withSeparator(folder);
    const QChar tab = QLatin1Char('\t');
    QString text = QStringLiteral("檔案名稱\t建立時間\t存取時間\t修改時間");
    for (const QFileInfo& entry : entries) {
        if (!platform::matchesWildcard(entry.fileName(), name)) continue;
        platform::FileTimes times;
        QString error;
        if (!ctx.runtime.platform().fileTimes->read(entry.absoluteFilePath(), &times, &error)) {
            // A file deleted since the folder was read is simply no longer part of it.
            if (!QFileInfo::exists(entry.absoluteFilePath())) {
                WriteLog(QStringLiteral("LSFILE: ") + shownFolder + entry.fileName() + QStringLiteral(" vanished while listed"));
                continue;
            }
            ErrLogBox(kProc, Failure{-1, error});
            return false;
        }
        text += QLatin1Char(';') + shownFolder + entry.fileName() + tab + timeText(times.created) + tab +
                timeText(times.accessed) + tab + timeText(times.modified);
    }
    sendAdminReply(ctx, kProc, QStringLiteral("LSFILE"), text);
    return true;
}

}  // namespace tcpsrv
