/*
 * Handles the DDMENU request. It parses the folder and flags, maps the client folder to a local
 * one (creating it if needed), and builds the file name, optionally adding the store code. It then
 * deletes any old file, has GenDDMenu write the new one, and replies with the file's path as the
 * client sees it.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "core/logs.h"
#include "db/parameters.h"
#include "handlers/masterdata/handler_support.h"
#include "handlers/masterdata/masterdata_handlers.h"
#include "handlers/masterdata/menu_export.h"

namespace tcpsrv {

namespace {

const QString kProc = QStringLiteral("fmTCPSrv_MsgDDMENU");

bool endsWithSeparator(const QString& path) { return path.endsWith(u'\\') || path.endsWith(u'/'); }

// The target folder, created (one level) when missing; false when it cannot be had, also
// for a client path outside every mapped root.
bool targetFolder(const RequestContext& ctx, const QString& clientFolder, QString* localFolder) {
    // An empty folder, or one that pathMap cannot translate, fails before anything is touched.
    if (clientFolder.isEmpty() || !ctx.config->pathMap.toLocal(clientFolder, localFolder)) return false;
    return QFileInfo(*localFolder).isDir() || QDir().mkdir(*localFolder);
}

}  // namespace

// DDMENU: arguments after six characters of no meaning: folder, "Y" for the store's code in
// the file name, optional "F" for the full export.
bool MsgDDMENU(RequestContext& ctx, const QString& body, QString& result) {
    // Fields are split on commas and trimmed, so " C:\Out , y , f" gives "C:\Out", "y", "f".
    QStringList fields = body.mid(6).trimmed().split(u',');
    for (QString& field : fields) field = field.trimmed();
    if (fields.size() < 2) {
        result = QStringLiteral("參數錯誤");
        return false;
    }
    const QString& clientFolder = fields[0];
    const bool withStore = fields[1].compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    // Any third field other than "F" or "f", or no third field at all, gives an empty mode.
    const QString mode = fields.value(2).toUpper() == QLatin1String("F") ? QStringLiteral("F") : QString();

    QString localFolder;
    if (!targetFolder(ctx, clientFolder, &localFolder)) {
        result = QStringLiteral("無法建立") + clientFolder;
        return false;
    }

    DbConnection* conn = mainConnection(ctx, kProc);
    // mainConnection has already written the failure to the error log.
    if (!conn) return false;
    Failure failure;
    QString fileName = QStringLiteral("DDMENU");
    QString storeID;
    // The store code is appended only when the StoreID parameter can be read. With StoreID "A01"
    // the name becomes "DDMENU_A01.txt"; otherwise it stays "DDMENU.txt".
    if (withStore && getParamValue(*conn, QStringLiteral("StoreID"), &storeID))
        fileName += QLatin1Char('_') + storeID;
    fileName += QStringLiteral(".txt");
    const QString localFile = QDir(localFolder).filePath(fileName);
    // The client-side path uses a backslash unless the folder already ends in one: "C:\Out" gives
    // "C:\Out\DDMENU.txt".
    const QString clientFile = clientFolder + (endsWithSeparator(clientFolder) ? QString() : QStringLiteral("\\")) + fileName;

    // An existing file must be removed first; if it cannot be, nothing is generated.
    if (QFileInfo::exists(localFile) && !QFile::remove(localFile)) {
        ErrLogBox(QStringLiteral("fmTCPSrv_GenDDMenu"), Failure{-1, localFile + QStringLiteral(": the old file cannot be deleted")});
        result = QStringLiteral("無法產生DDMENU檔");
        return false;
    }
    if (!GenDDMenu(localFile, *conn, mode, &failure)) {
        ErrLogBox(QStringLiteral("fmTCPSrv_GenDDMenu"), failure);
        result = QStringLiteral("無法產生DDMENU檔");
        return false;
    }
    // The success reply carries the count "000000" and the path in the client's own form.
    sendReply(ctx, kProc, QStringLiteral("DDMENU"), QStringLiteral("000000"), clientFile);
    return true;
}

}  // namespace tcpsrv
