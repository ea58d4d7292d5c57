/*
 * Prepares the configuration at start-up. It enters the program folder, works out the INI and log
 * paths, trims both logs, then loads the PARAM keys into globals(), using defaults for keys that
 * are empty. It returns false only when the program folder cannot be entered.
 */
#include "core/init_global.h"

#include <QDir>
#include <QFileInfo>

#include "core/file_utils.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/logs.h"

namespace tcpsrv {
namespace {

// The user recorded in the application log when DefUserID is empty: the logon name, cut.
constexpr int kUserIdChars = 20;

// A missing key and an empty value both read as empty, so both take the fallback.
QString withDefault(const QString& value, const QString& fallback) { return value.isEmpty() ? fallback : value; }

}  // namespace

void trimLogFile(const QString& path, qint64 limitBytes) {
    const QFileInfo info(path);
    if (info.exists() && info.isFile() && info.size() > limitBytes) QFile::remove(path);
}

bool InitGlobal(const QString& iniName, const QString& iniPath) {
    AppGlobals& g = globals();
    if (g.programFolder.isEmpty()) g.programFolder = QDir::currentPath();
    // Later relative paths resolve against this folder; the failure is reported through the log
    // targets.
    if (!QDir::setCurrent(g.programFolder)) {
        ErrLogBox(QStringLiteral("InitGlobal"), Failure{76, QStringLiteral("Path not found: ") + g.programFolder});
        return false;
    }

    const QDir program(g.programFolder);
    const QString name = iniName.isEmpty() ? QStringLiteral("IDPARAM.INI") : iniName;
    // completeBaseName drops only the last suffix: "IDPARAM.INI" gives "IDPARAM".
    const QString logBase = g.baseName.isEmpty() ? QFileInfo(name).completeBaseName() : g.baseName;
    // Without a folder the INI file lies in DAT and the logs in LOG, both beside the program folder.
    const QString iniFolder = iniPath.isEmpty() ? program.filePath(QStringLiteral("../DAT")) : iniPath;
    // A given iniPath holds both the INI file and the logs.
    const QString logFolder = iniPath.isEmpty() ? program.filePath(QStringLiteral("../LOG")) : iniPath;
    // With programFolder /opt/x/bin this gives /opt/x/DAT/IDPARAM.INI.
    g.IniFile = QDir::cleanPath(QDir(iniFolder).filePath(name));
    g.LogFile = QDir::cleanPath(QDir(logFolder).filePath(logBase + QStringLiteral(".LOG")));
    g.ErrFile = QDir::cleanPath(QDir(logFolder).filePath(logBase + QStringLiteral(".ERR")));

    // Trimming comes before anything is logged in this run.
    trimLogFile(g.LogFile);
    trimLogFile(g.ErrFile);

    // Each call reopens and reparses the INI file.
    const auto param = [&](const char* key) { return ReadINI(g.IniFile, QStringLiteral("PARAM"), QLatin1String(key)); };
    g.CustName = param("CustName");
    g.CorpName = param("CorpName");
    g.Calendar = withDefault(param("Calendar"), QStringLiteral("YYYY/MM/DD"));
    g.DateSep = withDefault(param("DateSep"), QStringLiteral("/"));
    g.LogoFile = param("LogoFile");
    // The logon name is cut to 20 characters only when it is used as the fallback.
    g.CurUserID = withDefault(param("DefUserID"), GetWinUserName().left(kUserIdChars));
    g.CurPCName = GetPCName();
    g.AmtFmt = withDefault(param("AmtFmt"), QStringLiteral("#,##0"));
    g.CaptionFile = param("CaptionFile");
    return true;
}

}  // namespace tcpsrv
