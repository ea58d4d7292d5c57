/*
 * Creates the database tables for --init-database. It resolves the connection string (an empty one
 * means the embedded SQLite file under the program folder), creates a missing SQLite file, and
 * connects. It then chooses the scripts for the database kind, refuses if ORDERH already exists,
 * and runs the schema, plus demo data when asked, as one transaction. Every refusal prints its
 * reason with the connection string masked and returns 1; success prints what was created and
 * returns 0.
 */
#include "app/init_database.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/connection_string.h"
#include "db/db_kind.h"
#include "db/embedded_database.h"
#include "db/sqlite_connection.h"

namespace tcpsrv {
namespace {

int refuse(const QString& reason) {
    std::fprintf(stderr, "tcpsrv: --init-database: %s\n", reason.toUtf8().constData());
    return 1;
}

bool readScript(const QString& path, QString* text, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *text = QString::fromUtf8(file.readAll());
    return true;
}

// A SQL Server string without a password takes the one the service would use.
QString withDatabasePassword(const QString& conn, const ServerConfig& config, SettingsStore& settings) {
    // indexOf returns -1 when SQLOLE is absent and 0 when the string starts with it; both return
    // the string unchanged. In "Provider=SQLOLEDB;..." the match is at 9, so the password is
    // added.
    if (conn.indexOf(QLatin1String("SQLOLE"), 0, Qt::CaseInsensitive) <= 0) return conn;
    if (conn.contains(QLatin1String("Password="), Qt::CaseInsensitive)) return conn;
    // The password comes from Dorv/baseName/DBPassword in the settings store, falling back to the
    // configured DbPassword default, and ends with a semicolon.
    return conn + QStringLiteral(";Password=") +
           settings.get(QStringLiteral("Dorv"), config.baseName, QStringLiteral("DBPassword"),
                        config.defaultValue(QStringLiteral("DbPassword"))) +
           QLatin1Char(';');
}

// An SQLite file that does not exist yet is created empty, so it can be opened.
bool createSqliteFile(const QString& path, QString* error) {
    // An empty path (a database that is not SQLite) or an existing file needs no work.
    if (path.isEmpty() || QFileInfo::exists(path)) return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Builds the error from SQLite's own message when a handle was returned; sqlite3_close accepts
    // a null handle.
    if (rc != SQLITE_OK) *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot create") + QStringLiteral(": ") + path;
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// The scripts of a database kind, in the order they run; the first is the schema.
QStringList scriptsFor(const QString& dbType, const QString& folder, bool demo) {
    const QDir db(folder);
    QString kind;
    if (dbType == QLatin1String("SQLITE")) kind = QStringLiteral("sqlite");
    else if (dbType == QLatin1String("PG_SQL")) kind = QStringLiteral("postgresql");
    else if (dbType == QLatin1String("MS_SQL")) kind = QStringLiteral("sqlserver");
    else return {};
    QStringList scripts{db.filePath(kind + QStringLiteral("/schema.sql"))};
    if (demo) {
        // The shared demo data runs before the kind's own demo file, which is optional. For SQLITE
        // with demo: sqlite/schema.sql, demo_data.sql, then sqlite/demo_data.sql if it is present.
        scripts << db.filePath(QStringLiteral("demo_data.sql"));
        const QString own = db.filePath(kind + QStringLiteral("/demo_data.sql"));
        if (QFileInfo::exists(own)) scripts << own;
    }
    return scripts;
}

// Runs the scripts as one transaction (SQL Server: batch by batch, split at "GO" lines).
bool runScripts(DbConnection& conn, const QString& dbType, const QStringList& texts, Failure* failure) {
    // A semicolon on its own line between scripts keeps a script with no trailing semicolon from
    // merging its last statement into the next script.
    const QString all = texts.join(QStringLiteral("\n;\n"));
    if (auto* sqlite = dynamic_cast<SqliteConnection*>(&conn))
        return sqlite->runScript(QStringLiteral("BEGIN;\n") + all + QStringLiteral("\n;\nCOMMIT;"), failure);
    if (dbType == QLatin1String("PG_SQL"))
        return conn.execute(QStringLiteral("BEGIN;\n") + all + QStringLiteral("\n;\nCOMMIT;"), nullptr, failure) ||
               (conn.execute(QStringLiteral("ROLLBACK"), nullptr, nullptr), false);
    // A batch separator is a line holding only GO, in any case, with optional surrounding
    // whitespace.
    static const QRegularExpression go(QStringLiteral("^\\s*GO\\s*$"),
                                       QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    if (!conn.begin(failure)) return false;
    for (const QString& text : texts)
        for (const QString& batch : text.split(go))
            if (!batch.trimmed().isEmpty() && !conn.execute(batch, nullptr, failure)) {
                conn.rollback(nullptr);
                return false;
            }
    return conn.commit(failure);
}

}  // namespace

int runInitDatabase(const ServerConfig& config, SettingsStore& settings, bool demo) {
    QString connection = withDatabasePassword(config.gcnt, config, settings);
    QString sqliteFile;
    // An empty configured connection selects the embedded SQLite database under the program
    // folder.
    if (config.gcnt.isEmpty()) {
        connection = embeddedDatabaseConnectionString(config.programFolder);
        sqliteFile = QDir(config.programFolder).filePath(QStringLiteral("data/tcpsrv.db"));
    } else if (ConnectionString(connection).provider().compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        sqliteFile = ConnectionString(connection).value("Data Source");
    }
    // Only the masked form appears in messages, so the password added above is never printed.
    const QString shown = maskConnectionString(connection);
    QString error;
    if (!createSqliteFile(sqliteFile, &error)) return refuse(error);

    std::unique_ptr<DbConnection> conn;
    Failure failure;
    const OdbcDrivers drivers{config.odbcDriverSqlServer, config.odbcDriverJet, config.odbcDriverOracle};
    if (!ConnectADO(connection, &conn, &failure, drivers))
        return refuse(QStringLiteral("cannot open %1: %2").arg(shown, failure.description));
    const DbKind kind = kindOf(*conn);
    const QStringList scripts = scriptsFor(kind.DBType, QDir(config.installFolder).filePath(QStringLiteral("db")), demo);
    if (scripts.isEmpty()) return refuse(QStringLiteral("no database scripts for the kind %1 (%2)").arg(kind.DBType, shown));

    Failure probe;
    // If the probe succeeds, the table exists, so the run refuses and never adds to existing
    // tables; a failed probe is taken to mean the tables are absent.
    if (conn->query(QStringLiteral("SELECT * FROM ORDERH WHERE 1 <> 1"), &probe))
        return refuse(QStringLiteral("the database already holds the tables (ORDERH): %1").arg(shown));

    QStringList texts;
    for (const QString& path : scripts) {
        QString text;
        if (!readScript(path, &text, &error)) return refuse(error);
        texts << text;
    }
    if (!runScripts(*conn, kind.DBType, texts, &failure))
        return refuse(QStringLiteral("%1: %2").arg(shown, failure.description));
    std::printf("tcpsrv: database created (%s): %s\n", demo ? "tables and demo data" : "tables",
                shown.toUtf8().constData());
    return 0;
}

}  // namespace tcpsrv
