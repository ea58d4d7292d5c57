/*
 * Helpers for the master-data tests: drive C: of the clients is the folder "c" of the server's
 * home, mapped through the PATHMAP entry of its INI. Files there are written as Big5 and read back
 * as raw bytes, so tests can compare them with fixtures read from the source tree. tableRows turns
 * query rows into strings that compare the same on both backends.
 */
#include "masterdata_server.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString driveC(const QueryServer& srv) { return srv.home.file(QStringLiteral("c")); }

void mapDriveC(QueryServer& srv) {
    // The folder is created first so drive C: maps to an existing folder.
    QDir().mkpath(driveC(srv));
    srv.home.setIni(QStringLiteral("PATHMAP"), QStringLiteral("C:"), driveC(srv));
}

QStringList tableRows(QueryServer& srv, const QString& sql) {
    QStringList rows;
    tcpsrv::Failure failure;
    auto result = srv.db->query(sql, &failure);
    // A failing query is a non-fatal failure, and an empty list comes back so the test goes on.
    if (!result) {
        ADD_FAILURE() << sql.toStdString() << ": " << failure.description.toStdString();
        return rows;
    }
    while (result->next()) {
        QStringList values;
        for (int c = 0; c < result->columnCount(); ++c) {
            const QVariant v = result->value(c);
            // Null is checked before the type; dates use one fixed format whatever the backend's
            // own text.
            if (v.isNull())
                values << QStringLiteral("<null>");
            else if (v.typeId() == QMetaType::QDateTime)
                values << v.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
            else
                values << tcpsrv::DbResult::textOf(v);
        }
        rows << values.join(u'|');
    }
    return rows;
}

QByteArray fixtureBytes(const QString& name) {
    QFile file(QStringLiteral(TCPSRV_SOURCE_DIR "/tests/masterdata/fixtures/") + name);
    // A missing fixture fails the test, and empty bytes come back.
    if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "no fixture " << name.toStdString();
    return file.readAll();
}

void writeDriveC(const QueryServer& srv, const QString& relative, const QString& text) {
    const QString path = driveC(srv) + QLatin1Char('/') + relative;
    // Parent folders are made so a path such as EXPORT/DDMENU.txt can be written into an empty
    // drive.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(toBig5(text));
}

QByteArray readDriveC(const QueryServer& srv, const QString& relative) {
    QFile file(driveC(srv) + QLatin1Char('/') + relative);
    // A missing file gives empty bytes, the same as an empty file; use existsOnDriveC to tell them
    // apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool existsOnDriveC(const QueryServer& srv, const QString& relative) {
    return QFileInfo::exists(driveC(srv) + QLatin1Char('/') + relative);
}
