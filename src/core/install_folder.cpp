/*
 * Chooses the runtime data folder by looking for the defaults file or a db folder.
 */
#include "core/install_folder.h"

#include <QDir>
#include <QFileInfo>

namespace tcpsrv {
namespace {

bool holdsRuntimeFiles(const QDir& folder) {
    return QFileInfo::exists(folder.filePath(QStringLiteral("tcpsrv.defaults"))) ||
           QFileInfo(folder.filePath(QStringLiteral("db"))).isDir();
}

}  // namespace

QString findInstallFolder(const QString& executableFolder) {
    const QDir beside(executableFolder);
    if (holdsRuntimeFiles(beside)) return beside.absolutePath();
    const QDir shared(beside.absoluteFilePath(QStringLiteral("../share/tcpsrv")));
    // cleanPath turns ".../bin/../share/tcpsrv" into ".../share/tcpsrv".
    if (holdsRuntimeFiles(shared)) return QDir::cleanPath(shared.absolutePath());
    return beside.absolutePath();
}

}  // namespace tcpsrv
