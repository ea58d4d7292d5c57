#pragma once
#include <QMap>
#include <QString>
#include "core/failure.h"

namespace tcpsrv {

// Built-in passwords and keys come from the defaults file installed with the program
// ("tcpsrv.defaults", lines "Key=Value"), never from literals in the code.
// Keys: LoginPWD, EchoPassword, DbPassword, StoreDbKey. Keys are returned upper-cased.
bool readDefaultsFile(const QString& path, QMap<QString, QString>* values, Failure* failure);

}  // namespace tcpsrv
