/*
 * Hashes the operator's new connection password and saves it in the settings store, then reads the
 * store's file back through a second SettingsStore to confirm that the hash was written. Only
 * after that check does the server state take the new hash. If the check fails, the earlier value
 * is put back, or the key is removed when there was none, and failure 75 is returned.
 */
#include "app/connection_password.h"

#include "core/password_hash.h"
#include "core/settings_store.h"

namespace tcpsrv {

bool setConnectionPassword(Runtime& runtime, const QString& clearText, Failure* failure) {
    SettingsStore& settings = runtime.settings();
    const QString app = QStringLiteral("Dorv"), section = runtime.config()->baseName, key = QStringLiteral("LoginPWD");
    const QString stored = hashPassword(clearText);
    const QString previous = settings.get(app, section, key);
    settings.set(app, section, key, stored);

    // The store saves at once; read the file back to know the hash reached it.
    SettingsStore written;
    written.open(settings.file());
    // An empty file path also counts as a failed write, because nothing can be read back from it.
    if (settings.file().isEmpty() || written.get(app, section, key) != stored) {
        if (previous.isEmpty()) settings.remove(app, section, key);
        else settings.set(app, section, key, previous);
        if (failure)
            *failure = Failure{75, QStringLiteral("the settings store cannot be written: ") + settings.file()};
        return false;
    }
    runtime.state().setPasswordHash(stored);
    return true;
}

}  // namespace tcpsrv
