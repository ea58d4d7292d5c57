/*
 * Builds the immutable server configuration from three sources: the INI file named after the base
 * name in the program folder (including its PORTS and PATHMAP sections) and the defaults file.
 * Each value is read as text and passed through a small fallback helper. A missing, empty,
 * unparsable or out-of-range entry therefore takes the built-in default instead of failing.
 * Problems found while reading are logged, not returned. formatCount is a separate helper that
 * renders counts as fixed-width text.
 */
#include "core/server_config.h"

#include <QDir>

#include "core/defaults_file.h"
#include "core/file_utils.h"
#include "core/ini_file.h"
#include "core/logs.h"
#include "core/numeric_text.h"

namespace tcpsrv {
namespace {

// The user recorded in the application log when DefUserID is empty: the logon name, cut.
constexpr int kUserIdChars = 20;

// Tests for empty only; a value made of blanks is kept, which is why several callers trim first.
QString orDefault(const QString& value, const QString& fallback) { return value.isEmpty() ? fallback : value; }

// Accepts only a whole number above zero after trimming; "0", "-5", "1.5" and "abc" all give the
// fallback.
int positiveOr(const QString& text, int fallback) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// Like positiveOr, but 0 is accepted as a value rather than replaced by the fallback.
int nonNegativeOr(const QString& text, int fallback) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

}  // namespace

std::shared_ptr<const ServerConfig> loadServerConfig(const ConfigSources& sources) {
    const QDir program(sources.programFolder);
    const QString iniFile = QDir::cleanPath(program.filePath(sources.baseName + QStringLiteral(".INI")));
    const auto param = [&](const char* key) { return ReadINI(iniFile, QStringLiteral("PARAM"), QLatin1String(key)); };
    const auto ftp = [&](const char* key) { return ReadINI(iniFile, QStringLiteral("FTP"), QLatin1String(key)); };

    // Read with Val, so "40 clients" gives 40. A result outside 1..32767, including the 0 from
    // unreadable text, falls back to 32. A fraction is cut off by the int cast, so "12.9" gives
    // 12.
    const double maxClients = Val(param("MaxClients"));
    const auto port = [&](const char* key) { return ReadINI(iniFile, QStringLiteral("PORTS"), QLatin1String(key)); };

    QMap<QString, QString> ports;
    // Port names are upper-cased so lookups can use upper-case keys, and targets are trimmed. For
    // a repeated name, QMap::insert keeps the value read last.
    for (const auto& [name, target] : ReadINISection(iniFile, QStringLiteral("PORTS")))
        ports.insert(name.toUpper(), target.trimmed());

    QStringList rejectedRoots;
    // Entries that PathMap rejects are gathered and logged one per line; the rest of the map is
    // still used.
    platform::PathMap pathMap = platform::PathMap::fromEntries(ReadINISection(iniFile, QStringLiteral("PATHMAP")), &rejectedRoots);
    for (const QString& line : rejectedRoots)
        WriteLog(QStringLiteral("PATHMAP: ignored ") + line + QStringLiteral(" (a drive or \\\\server\\share root and an absolute folder are needed)"));

    QMap<QString, QString> defaults;
    const QString defaultsFile = sources.defaultsFile.isEmpty()
                                     ? QDir(sources.installFolder).filePath(QStringLiteral("tcpsrv.defaults"))
                                     : sources.defaultsFile;
    Failure failure;
    // A defaults file that cannot be read is only logged, and loading goes on with whatever
    // defaults holds.
    if (!readDefaultsFile(defaultsFile, &defaults, &failure)) ErrLog(QStringLiteral("loadDefaultsFile"), failure);

    // Designated initialisers must follow the declaration order of ServerConfig's fields. Fields
    // left out, such as fieldDelim and msgTerminator, keep their in-class defaults. AllowExec and
    // the Enabled keys of JOURNAL and SPOOL stay on unless the trimmed, upper-cased value is
    // exactly "N", so a missing key or "no" leaves them on.
    return std::make_shared<const ServerConfig>(ServerConfig{
        .programFolder = sources.programFolder,
        .installFolder = sources.installFolder,
        .baseName = sources.baseName,
        .iniFile = iniFile,
        .logFile = QDir::cleanPath(program.filePath(sources.baseName + QStringLiteral(".LOG"))),
        .errFile = QDir::cleanPath(program.filePath(sources.baseName + QStringLiteral(".ERR"))),
        .settingsFile = sources.settingsFile,
        .curUserID = orDefault(param("DefUserID"), GetWinUserName().left(kUserIdChars)),
        .curPCName = GetPCName(),
        .apid = orDefault(param("APID"), QStringLiteral("VQ35")),
        .portNo = orDefault(param("PORTNO"), QStringLiteral("3501")),
        .maxClients = maxClients >= 1 && maxClients <= 32767 ? int(maxClients) : 32,
        .apName = orDefault(param("APName"), QStringLiteral("餐飲系統")),
        .custName = param("CustName"),
        .corpName = param("CorpName"),
        .calendar = orDefault(param("Calendar"), QStringLiteral("YYYY/MM/DD")),
        .dateSep = orDefault(param("DateSep"), QStringLiteral("/")),
        .logoFile = param("LogoFile"),
        .amtFmt = orDefault(param("AmtFmt"), QStringLiteral("#,##0")),
        .captionFile = param("CaptionFile"),
        .gcnt = param("GCNT").trimmed(),
        .gcntMenu = param("GCNTMENU").trimmed(),
        .noUpdateStoreIP = param("NoUpdateStoreIP") == QLatin1String("Y"),
        .reStartTime = param("ReStartTime"),
        .rebootTime = param("RebootTime"),
        .checkDDTime = param("CheckDDTime"),
        .checkDDType = param("CheckDDType"),
        .odbcDriverSqlServer = orDefault(param("ODBCDriverSQLServer").trimmed(), QStringLiteral("FreeTDS")),
        .odbcDriverJet = param("ODBCDriverJet").trimmed(),
        .odbcDriverOracle = param("ODBCDriverOracle").trimmed(),
        .ports = ports,
        .portInitWaitMs = nonNegativeOr(port("InitWaitMs"), 500),
        .portRetryFirstMs = nonNegativeOr(port("RetryFirstMs"), 1000),
        .portRetryLongestMs = nonNegativeOr(port("RetryLongestMs"), 30000),
        .portRetryGiveUpSeconds = nonNegativeOr(port("RetryGiveUpSeconds"), 300),
        .portBackupAfterSeconds = nonNegativeOr(port("BackupAfterSeconds"), 60),
        .portDownWarningSeconds = nonNegativeOr(port("DownWarningSeconds"), 120),
        .portStopWaitMs = nonNegativeOr(port("StopWaitMs"), 3000),
        .rebootCommand = orDefault(param("RebootCommand").trimmed(), QStringLiteral("systemctl reboot")),
        .powerOffCommand = orDefault(param("PowerOffCommand").trimmed(), QStringLiteral("systemctl poweroff")),
        .writeTimeoutSeconds = positiveOr(param("WriteTimeout"), 60),
        .loginTimeoutSeconds = positiveOr(param("LoginTimeout"), 60),
        .pathMap = pathMap,
        .ftpPort = positiveOr(ftp("Port"), 21),
        .ftpConnectTimeoutSeconds = positiveOr(ftp("ConnectTimeout"), 30),
        .ftpTransferTimeoutSeconds = positiveOr(ftp("TransferTimeout"), 300),
        .defaults = defaults,
        .allowExec = ReadINI(iniFile, QStringLiteral("ADMIN"), QStringLiteral("AllowExec")).trimmed().toUpper() != QLatin1String("N"),
        .journalEnabled = ReadINI(iniFile, QStringLiteral("JOURNAL"), QStringLiteral("Enabled")).trimmed().toUpper() != QLatin1String("N"),
        .spoolEnabled = ReadINI(iniFile, QStringLiteral("SPOOL"), QStringLiteral("Enabled")).trimmed().toUpper() != QLatin1String("N"),
    });
}

// Non-negative counts get six digits with leading zeros: 42 gives "000042", while 1234567 keeps
// all seven digits.
QString formatCount(qint64 n) {
    constexpr int kWidth = 6;
    if (n >= 0) return QString::number(n).rightJustified(kWidth, QLatin1Char('0'));
    // The magnitude is written with six places and its first character becomes the sign:
    // -1 gives "-00001", -1234567 gives "-234567".
    const QString digits = QString::number(static_cast<quint64>(-(n + 1)) + 1).rightJustified(kWidth, QLatin1Char('0'));
    // The magnitude above is built as -(n + 1) + 1 in unsigned arithmetic, which stays in range
    // even for the smallest qint64.
    return QLatin1Char('-') + digits.mid(1);
}

}  // namespace tcpsrv
