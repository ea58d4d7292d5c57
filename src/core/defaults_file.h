#pragma once
#include <QString>

namespace tcpsrv {

// Built-in passwords and keys come from the defaults file installed beside the program
// ("tcpsrv.defaults", lines "Key=Value"), never from literals in the code.
// Keys: LoginPWD, EchoPassword, DbPassword, StoreDbKey.
void loadDefaultsFile(const QString& path);
QString defaultValue(const QString& key);

}  // namespace tcpsrv
