#include "ftp_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

FtpEnv ftpEnv() {
    FtpEnv env;
    env.host = qEnvironmentVariable("TCPSRV_TEST_FTP_HOST");
    env.port = qEnvironmentVariableIntValue("TCPSRV_TEST_FTP_PORT");
    if (env.port <= 0) env.port = 21;
    env.user = qEnvironmentVariable("TCPSRV_TEST_FTP_USER");
    env.password = qEnvironmentVariable("TCPSRV_TEST_FTP_PASSWORD");
    env.root = qEnvironmentVariable("TCPSRV_TEST_FTP_ROOT");
    return env;
}

namespace {
const auto kEveryone = QFileDevice::Permissions(0x7777);
const auto kEveryoneReadWrite = QFileDevice::Permissions(0x6666);
}  // namespace

FtpTestFolder::FtpTestFolder(const FtpEnv& env) : dir_(env.root + QStringLiteral("/client-XXXXXX")) {
    QFile::setPermissions(dir_.path(), kEveryone);
}

QString FtpTestFolder::name() const { return QFileInfo(dir_.path()).fileName(); }

QString FtpTestFolder::path(const QString& sub) const { return sub.isEmpty() ? dir_.path() : dir_.filePath(sub); }

void FtpTestFolder::mkdir(const QString& sub) const {
    QDir(dir_.path()).mkpath(sub);
    QFile::setPermissions(dir_.filePath(sub), kEveryone);
}

void FtpTestFolder::writeFile(const QString& sub, const QByteArray& bytes) const {
    QFile file(dir_.filePath(sub));
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    file.close();
    QFile::setPermissions(file.fileName(), kEveryoneReadWrite);
}
