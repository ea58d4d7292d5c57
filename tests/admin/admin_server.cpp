/*
 * Fixture helpers for tests against a launched server. Before launch, drive C: and the database
 * server's share root are mapped to temporary folders, and logs() reads the server's log and error
 * files. The free functions write, read and format files the way the tests compare them.
 */
#include "admin_server.h"

#include <QDir>
#include <QFile>
#include "support/pg_env.h"

void AdminTest::beforeLaunch() {
    srv.home.setIni(QStringLiteral("PATHMAP"), QStringLiteral("C:"), drive.path());
    srv.home.setIni(QStringLiteral("PATHMAP"), shareRoot(), share.path());
}

QString AdminTest::shareRoot() const {
    const QString host = pgEnv().available() ? pgEnv().host : QStringLiteral("127.0.0.1");
    return QStringLiteral("\\\\") + host + QStringLiteral("\\VQ35");
}

QString AdminTest::logs() {
    // The activity log comes first, then the error log; the search in tests covers both.
    return srv.home.readText(QStringLiteral("tcpsrv.LOG")) + srv.home.readText(QStringLiteral("tcpsrv.ERR"));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing file reads as "<missing>", so a comparison fails with a readable value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString fileTimeText(const QDateTime& time) { return time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")); }
