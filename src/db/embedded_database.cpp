/*
 * Creates the embedded SQLite database on first start, and gives the fixed connection string for
 * it. ensureEmbeddedDatabase reads the three SQL scripts first, then creates an owner-only file
 * under a temporary name. It runs the scripts there in one BEGIN…COMMIT text through
 * SqliteConnection, checkpoints the write-ahead log and leaves WAL mode, and then renames the file
 * into place. Any failure after the temporary file exists removes it and its -wal and -shm
 * companions, so only a complete database ever appears at the final path.
 */
#include "db/embedded_database.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "core/file_utils.h"
#include "db/db_failure.h"
#include "db/sqlite_connection.h"

namespace tcpsrv {

namespace {

// A file that cannot be opened fails with code 53 and Qt's error text; the contents are decoded as
// UTF-8.
bool readScript(const QString& path, QString* text, Failure* failure) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setFailure(failure, Failure{53, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())});
        return false;
    }
    *text = QString::fromUtf8(file.readAll());
    return true;
}

// Creates an empty SQLite file at `path`.
bool createFile(const QString& path, Failure* failure) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The message is taken before close, because it lives in the handle. sqlite3_open_v2 can
    // return a handle even when opening fails, so close is called in every case.
    const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    sqlite3_close(db);
    if (rc == SQLITE_OK) return true;
    setFailure(failure, dbFailure(reason + QStringLiteral(": ") + path));
    return false;
}

}  // namespace

bool ensureEmbeddedDatabase(const QString& file, const QString& scriptsDir, Failure* failure) {
    // Only existence is checked; an existing file is used whatever it holds.
    if (QFileInfo::exists(file)) return true;
    // All three scripts are read before anything is created on disk, so a missing script leaves no
    // file behind.
    QString schema, demo, kindDemo;
    if (!readScript(scriptsDir + QStringLiteral("/sqlite/schema.sql"), &schema, failure) ||
        !readScript(scriptsDir + QStringLiteral("/demo_data.sql"), &demo, failure) ||
        !readScript(scriptsDir + QStringLiteral("/sqlite/demo_data.sql"), &kindDemo, failure))
        return false;
    if (!makeOwnerOnlyPath(QFileInfo(file).absolutePath())) {
        setFailure(failure, Failure{76, QStringLiteral("Cannot create the folder of %1").arg(file)});
        return false;
    }
    // Built under a temporary name and renamed at the end, so a failed first start never
    // leaves a half-made database behind that the next start would take as ready.
    const QString building = file + QStringLiteral(".creating");
    // Removes a temporary file left by an earlier failed attempt.
    QFile::remove(building);
    // Owner-only before SQLite opens it; its journals take the database file's mode.
    if (!createOwnerOnlyFile(building)) {
        setFailure(failure, Failure{75, QStringLiteral("Cannot create %1").arg(building)});
        return false;
    }
    if (!createFile(building, failure)) return false;
    bool ok = false;
    {
        // The connection lives in this block, so it is closed before the file is renamed or
        // removed.
        const QString connection = QStringLiteral("Provider=SQLite;Data Source=") + building;
        std::unique_ptr<SqliteConnection> db =
            SqliteConnection::open(building, connection, QStringLiteral("SQLite"), failure);
        // The scripts are joined with ";" lines between them, so a script whose last statement
        // lacks ";" still ends before the next one starts.
        ok = db && db->runScript(QStringLiteral("BEGIN;\n") + schema + QStringLiteral("\n;\n") + demo +
                                     QStringLiteral("\n;\n") + kindDemo + QStringLiteral("\n;\nCOMMIT;"),
                                 failure);
        // Leave the file self-contained (no write-ahead log beside it) before it is renamed.
        if (ok) ok = db->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), nullptr, failure) &&
                     db->execute(QStringLiteral("PRAGMA journal_mode=DELETE"), nullptr, failure);
    }
    // QFile::rename does not overwrite an existing file, so a database that appeared meanwhile at
    // the final path makes this fail.
    if (ok && !QFile::rename(building, file)) {
        setFailure(failure, Failure{75, QStringLiteral("Cannot rename %1 to %2").arg(building, file)});
        ok = false;
    }
    if (!ok) {
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-wal"));
        QFile::remove(building + QStringLiteral("-shm"));
    }
    return ok;
}

QString embeddedDatabaseConnectionString(const QString& programFolder) {
    // Always the file data/tcpsrv.db under the given folder.
    return QStringLiteral("Provider=SQLite;Data Source=") + programFolder + QStringLiteral("/data/tcpsrv.db");
}

}  // namespace tcpsrv
