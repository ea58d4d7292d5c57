/*
 * Reads the FTP test server's settings from the environment and makes one folder per test under
 * the FTP root, with a random upper-case name. Every folder and file it creates gets its
 * permissions set explicitly, so the FTP account can use them. The folder is removed recursively
 * in the destructor unless TCPSRV_KEEP_TEST_HOME is set.
 */
#include "ftp_env.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtGlobal>

FtpEnv ftpEnv() {
    FtpEnv env;
    env.host = qEnvironmentVariable("TCPSRV_TEST_FTP_HOST");
    env.port = qEnvironmentVariableIntValue("TCPSRV_TEST_FTP_PORT");
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so both
    // cases fall back to 21, as does a negative value.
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

FtpTestFolder::FtpTestFolder(const FtpEnv& env) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A 32-bit random number is written as 8 hex digits padded with zeros and upper-cased, so
        // 0x1a2b3c4d gives "T1A2B3C4D". mkdir fails when the name already exists, and the loop
        // then tries a new name, up to 100 times.
        name_ = QStringLiteral("T%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')).toUpper();
        path_ = env.root + QLatin1Char('/') + name_;
        if (QDir().mkdir(path_)) break;
    }
    QFile::setPermissions(path_, kEveryone);
}

FtpTestFolder::~FtpTestFolder() {
    if (qEnvironmentVariableIsEmpty("TCPSRV_KEEP_TEST_HOME")) QDir(path_).removeRecursively();
}

QString FtpTestFolder::name() const { return name_; }

QString FtpTestFolder::path(const QString& sub) const { return sub.isEmpty() ? path_ : path_ + QLatin1Char('/') + sub; }

void FtpTestFolder::mkdir(const QString& sub) const {
    // mkpath creates any missing intermediate folders, but only the last path named gets its
    // permissions changed.
    QDir(path_).mkpath(sub);
    QFile::setPermissions(path(sub), kEveryone);
}

void FtpTestFolder::writeFile(const QString& sub, const QByteArray& bytes) const {
    QFile file(path(sub));
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    file.close();
    QFile::setPermissions(file.fileName(), kEveryoneReadWrite);
}
