/*
 * Fills in start-up defaults and console state. Missing or non-positive ECHO entries are written
 * back to the INI file, and the shutdown time, LoadKPType and connection password hash are loaded
 * from the settings store into server state before the connection count is reset. Also builds the
 * closing notice sent to clients and saves the password hash back to the store.
 */
#include "app/console_setup.h"

#include "core/ini_file.h"
#include "core/logs.h"
#include "core/numeric_text.h"
#include "core/password_hash.h"

namespace tcpsrv {
namespace {

const QString kEcho = QStringLiteral("ECHO");

}  // namespace

void InitForm(Runtime& runtime, int startDelaySeconds) {
    const std::shared_ptr<const ServerConfig> config = runtime.config();
    const QString& ini = config->iniFile;

    // A CycleTime that Val reads as zero or less becomes 60; an empty PortNo or Password gets its
    // default. Entries already set are left alone.
    if (Val(ReadINI(ini, kEcho, QStringLiteral("CycleTime"))) <= 0) WriteINI(ini, kEcho, QStringLiteral("CycleTime"), QStringLiteral("60"));
    if (ReadINI(ini, kEcho, QStringLiteral("PortNo")).isEmpty()) WriteINI(ini, kEcho, QStringLiteral("PortNo"), QStringLiteral("1777"));
    if (ReadINI(ini, kEcho, QStringLiteral("Password")).isEmpty())
        WriteINI(ini, kEcho, QStringLiteral("Password"), config->defaultValue(QStringLiteral("EchoPassword")));

    SettingsStore& settings = runtime.settings();
    ServerState& state = runtime.state();
    const QString hub = QStringLiteral("HUBSET");
    state.shutDownTime.set(settings.get(hub, config->baseName, QStringLiteral("ShutDownTime")));
    state.loadKPType.set(settings.get(hub, config->baseName, QStringLiteral("LoadKPType")));

    QString stored = settings.get(QStringLiteral("Dorv"), config->baseName, QStringLiteral("LoginPWD"));
    // With nothing stored, the configured default is hashed, so the state always holds a password
    // to check against.
    if (stored.isEmpty()) stored = hashPassword(config->defaultValue(QStringLiteral("LoginPWD")));
    state.setPasswordHash(stored);  // a legacy clear value is hashed when it is saved
    const QString factory = config->defaultValue(QStringLiteral("LoginPWD"));
    // The warning is logged only when the stored value verifies against the upper-cased default;
    // an empty default never triggers it.
    if (!factory.isEmpty() && verifyPassword(stored, factory.toUpper()))
        WriteFGLog(QStringLiteral("PARAM"),
                   QStringLiteral("the connection password is still the installed default: change it (UPDPWD or the console)"));
    state.resetConnections();

    if (startDelaySeconds > 0)
        DispElaMsg(QStringLiteral("本作業") + QString::number(startDelaySeconds) + QStringLiteral("秒後自動啟動"));
}

QString closingNotice(const ServerConfig& config) {
    // With apid A and terminator T the notice is A, then TCPCLS, then eight zeros, then T.
    return config.apid + QStringLiteral("TCPCLS") + QStringLiteral("00000000") + config.msgTerminator;
}

void saveConnectionPassword(Runtime& runtime) {
    QString stored = runtime.state().passwordHash();
    // A value that is not yet a hash, such as a legacy clear password, is hashed first, so clear
    // text is never saved.
    if (!isPasswordHash(stored)) stored = hashPassword(stored);
    runtime.settings().set(QStringLiteral("Dorv"), runtime.config()->baseName, QStringLiteral("LoginPWD"), stored);
}

}  // namespace tcpsrv
