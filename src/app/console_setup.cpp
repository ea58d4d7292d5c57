#include "app/console_setup.h"

#include "core/defaults_file.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/logs.h"
#include "core/numeric_text.h"
#include "core/password_hash.h"
#include "core/server_state.h"
#include "core/settings_store.h"

namespace tcpsrv {
namespace {

const QString kParam = QStringLiteral("PARAM");
const QString kEcho = QStringLiteral("ECHO");

QString readParam(const QString& key) { return ReadINI(globals().IniFile, kParam, key); }

QString orDefault(const QString& value, const QString& fallback) { return value.isEmpty() ? fallback : value; }

}  // namespace

bool InitForm(int startDelaySeconds) {
    const AppGlobals& g = globals();
    ServerState& server = serverState();

    QString echoPassword = ReadINI(g.IniFile, kEcho, QStringLiteral("Password"));
    const double cycleTime = Val(ReadINI(g.IniFile, kEcho, QStringLiteral("CycleTime")));
    QString echoPort = ReadINI(g.IniFile, kEcho, QStringLiteral("PortNo"));
    if (cycleTime <= 0) WriteINI(g.IniFile, kEcho, QStringLiteral("CycleTime"), QStringLiteral("60"));
    if (echoPort.isEmpty()) WriteINI(g.IniFile, kEcho, QStringLiteral("PortNo"), QStringLiteral("1777"));
    if (echoPassword.isEmpty())
        WriteINI(g.IniFile, kEcho, QStringLiteral("Password"), defaultValue(QStringLiteral("EchoPassword")));

    server.mvReStartTime = readParam(QStringLiteral("ReStartTime"));
    server.mvRebootTime = readParam(QStringLiteral("RebootTime"));
    const QString hub = QStringLiteral("HUBSET");
    server.setShutDownTime(settings().get(hub, g.baseName, QStringLiteral("ShutDownTime")));
    server.setLoadKPType(settings().get(hub, g.baseName, QStringLiteral("LoadKPType")));

    QString stored = settings().get(QStringLiteral("Dorv"), g.baseName, QStringLiteral("LoginPWD"));
    if (stored.isEmpty()) stored = hashPassword(defaultValue(QStringLiteral("LoginPWD")));
    server.setPasswordHash(stored);  // a legacy clear value is hashed when it is saved

    server.mvCheckDDTime = readParam(QStringLiteral("CheckDDTime"));
    server.mvCheckDDType = readParam(QStringLiteral("CheckDDType"));
    server.mvPortNo = orDefault(readParam(QStringLiteral("PORTNO")), QStringLiteral("3501"));
    server.mvAPID = orDefault(readParam(QStringLiteral("APID")), QStringLiteral("VQ35"));
    server.apName = orDefault(readParam(QStringLiteral("APName")), QStringLiteral("餐飲系統"));
    const double maxClients = Val(readParam(QStringLiteral("MaxClients")));
    server.mvMaxClients = maxClients >= 1 && maxClients <= 32767 ? int(maxClients) : 32;
    server.mvConnections = 0;
    server.mvCntFmt = QStringLiteral("000000");
    if (startDelaySeconds > 0)
        DispElaMsg(QStringLiteral("本作業") + QString::number(startDelaySeconds) + QStringLiteral("秒後自動啟動"));
    return true;
}

QString closingNotice() {
    return serverState().mvAPID + QStringLiteral("TCPCLS") + QStringLiteral("00000000") + globals().MsgTerminator;
}

void saveConnectionPassword() {
    QString stored = serverState().passwordHash();
    if (!isPasswordHash(stored)) stored = hashPassword(stored);
    settings().set(QStringLiteral("Dorv"), globals().baseName, QStringLiteral("LoginPWD"), stored);
}

}  // namespace tcpsrv
