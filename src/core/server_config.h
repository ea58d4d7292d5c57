#pragma once
#include <QMap>
#include <QString>
#include <memory>
#include "platform/path_map.h"

namespace tcpsrv {

inline constexpr const char* kVersionText = "4.4";

// Everything the program reads at start: paths, the INI keys of PARAM, the defaults file.
// Immutable: every field is const, and a reload (SIGHUP) builds a new one that replaces
// the old one in one step. Requests keep the one they started with.
struct ServerConfig {
    // Program and files.
    const QString programFolder;    // the folder that plays the program folder (--home)
    const QString installFolder;    // where the database scripts and the defaults file lie
    const QString baseName = QStringLiteral("tcpsrv");  // executable base name
    const QString iniFile;
    const QString logFile;
    const QString errFile;
    const QString settingsFile;     // the per-user settings store (--settings)

    // Who and where.
    const QString curUserID;
    const QString curPCName;

    // Protocol.
    const QString fieldDelim = QStringLiteral(";");
    const QString msgTerminator = QString(QChar(3));
    const QString apid = QStringLiteral("VQ35");      // mvAPID
    const QString portNo = QStringLiteral("3501");    // mvPortNo
    const int maxClients = 32;                        // mvMaxClients
    const QString apName = QStringLiteral("餐飲系統");

    // Shop and display.
    const QString custName;
    const QString corpName;
    const QString calendar = QStringLiteral("YYYY/MM/DD");
    const QString dateSep = QStringLiteral("/");
    const QString logoFile;
    const QString amtFmt = QStringLiteral("#,##0");
    const QString captionFile;

    // Databases: GCNT and GCNTMENU as written in the INI file (empty GCNT: the embedded file).
    const QString gcnt;
    const QString gcntMenu;
    const bool noUpdateStoreIP = false;

    // Daily tasks ("HH:mm" or empty).
    const QString reStartTime;
    const QString rebootTime;
    const QString checkDDTime;
    const QString checkDDType;

    // ODBC drivers behind the SQL Server, Jet and Oracle providers.
    const QString odbcDriverSqlServer = QStringLiteral("FreeTDS");
    const QString odbcDriverJet;
    const QString odbcDriverOracle;

    // Receipt-printer ports (INI section PORTS, names upper-cased) and the printer's
    // initialisation wait before a raw ticket.
    const QMap<QString, QString> ports;
    const int portInitWaitMs = 500;
    // A raw ticket whose port fails is tried again after the first wait, then after twice the
    // previous wait up to the longest, until the give-up time has passed (INI section PORTS:
    // RetryFirstMs, RetryLongestMs, RetryGiveUpSeconds).
    const int portRetryFirstMs = 1000;
    const int portRetryLongestMs = 30000;
    const int portRetryGiveUpSeconds = 300;
    // A destination failing this long sends its waiting tickets to its backup (PORTS
    // "COM2.Backup=LPT1"; page printers: settings store VQ3/KP "<printer>.Backup"), and this
    // long raises a notice (INI section PORTS: BackupAfterSeconds, DownWarningSeconds).
    const int portBackupAfterSeconds = 60;
    const int portDownWarningSeconds = 120;
    // A stop waits at most this long in total for tickets on their way; the rest stay in the
    // ticket spool for the next start (INI section PORTS: StopWaitMs).
    const int portStopWaitMs = 3000;

    // Reboot and power-off commands of the daily tasks.
    const QString rebootCommand = QStringLiteral("systemctl reboot");
    const QString powerOffCommand = QStringLiteral("systemctl poweroff");

    // A reply write that makes no progress for this long ends its connection
    // (INI PARAM WriteTimeout, seconds).
    const int writeTimeoutSeconds = 60;
    // A connection that has not logged in (TCPCNT or the IP echo) within this long is closed
    // (INI PARAM LoginTimeout, seconds).
    const int loginTimeoutSeconds = 60;

    // Client paths (INI section PATHMAP).
    const platform::PathMap pathMap;

    // FTP transfers (INI section FTP): the servers' port, the seconds to reach a server and
    // log in, and the seconds a command or transfer may go without progress.
    const int ftpPort = 21;
    const int ftpConnectTimeoutSeconds = 30;
    const int ftpTransferTimeoutSeconds = 300;

    // Factory passwords and keys of the defaults file (LoginPWD, EchoPassword, DbPassword, StoreDbKey,
    // FtpDefaultPassword).
    const QMap<QString, QString> defaults;

    // Remote program starts (EXECFL) allowed: INI section ADMIN, key AllowExec (default Y).
    const bool allowExec = true;

    // The order intake journal (INI section JOURNAL, key Enabled; "N" only for measurements).
    const bool journalEnabled = true;
    // The ticket spool (INI section SPOOL, key Enabled; "N" only for measurements).
    const bool spoolEnabled = true;

    // A key of the defaults file; "" when it is missing.
    QString defaultValue(const QString& key) const { return defaults.value(key.toUpper()); }
};

// What start-up knows before the configuration is read.
struct ConfigSources {
    QString programFolder;
    QString installFolder;
    QString baseName = QStringLiteral("tcpsrv");
    QString settingsFile;
    QString defaultsFile;  // empty: installFolder/tcpsrv.defaults
};

// Reads the INI file of the program folder and the defaults file. Never fails: missing keys
// take their defaults.
std::shared_ptr<const ServerConfig> loadServerConfig(const ConfigSources& sources);

// mvCntFmt: a count as six digits with leading zeros; a count of a million or more keeps
// its digits. A negative count is its magnitude written the same way with the first
// character replaced by "-" ("-00001" for -1).
QString formatCount(qint64 n);

}  // namespace tcpsrv
