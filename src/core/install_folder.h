#pragma once
#include <QString>

namespace tcpsrv {

// The folder that holds the database scripts (db/) and the defaults file: the executable's
// own folder when they lie beside it (a build tree, a copied folder), else the installed
// data folder share/tcpsrv of the prefix the executable lies in (bin/ beside share/).
// Falls back to the executable's folder when neither holds them.
QString findInstallFolder(const QString& executableFolder);

}  // namespace tcpsrv
