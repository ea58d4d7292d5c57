#pragma once
#include <QString>

namespace tcpsrv {

// Built-in passwords and keys come from the defaults file installed beside the program
// ("tcpsrv.defaults", lines "Key=Value"), never from literals in the code.
// Keys: LoginPWD, EchoPassword, DbPassword, StoreDbKey.
void loadDefaultsFile(const QString& path);
QString defaultValue(const QString& key);

}  // namespace tcpsrv

namespace tcpsrv {

// Where the defaults file lies when loadDefaultsFile was not called: beside the executable.
QString defaultsFilePath();
// Whether a defaults file has been read.
bool defaultsFileLoaded();

}  // namespace tcpsrv
