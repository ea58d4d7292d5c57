/*
 * Finds the PostgreSQL test server through TCPSRV_TEST_PG_* variables and drives it with the psql
 * command-line client, run as a child process. runPsql is the single path for every command: it
 * adds the connection options, ON_ERROR_STOP and quiet mode, waits up to two minutes, and judges
 * success by exit status and code. recreateDatabase chains drop, create and each script, and stops
 * at the first failure. psql() returns trimmed query output, and the two string builders format
 * connection strings from the same fields.
 */
#include "pg_env.h"

#include <QProcess>
#include <QProcessEnvironment>

QStringList pgDemoScripts() {
    // TCPSRV_SOURCE_DIR is a macro joined to the literal at compile time. recreateDatabase runs
    // the scripts in list order: schema, shared rows, then PostgreSQL rows.
    const QString db = QStringLiteral(TCPSRV_SOURCE_DIR "/db");
    return {db + QStringLiteral("/postgresql/schema.sql"), db + QStringLiteral("/demo_data.sql"),
            db + QStringLiteral("/postgresql/demo_data.sql")};
}

PgEnv pgEnv() {
    PgEnv env;
    env.host = qEnvironmentVariable("TCPSRV_TEST_PG_HOST");
    // The port stays text, defaulting to "5432", and is passed straight to -p and into the
    // connection strings.
    env.port = qEnvironmentVariable("TCPSRV_TEST_PG_PORT", QStringLiteral("5432"));
    env.user = qEnvironmentVariable("TCPSRV_TEST_PG_USER");
    env.password = qEnvironmentVariable("TCPSRV_TEST_PG_PASSWORD");
    env.odbcDriver = qEnvironmentVariable("TCPSRV_TEST_ODBC_DRIVER", QStringLiteral("PostgreSQL Unicode"));
    return env;
}

static bool runPsql(const PgEnv& env, const QStringList& args, QString* out, QString* error) {
    QProcess p;
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    // The password reaches psql only through the child's environment, so psql never stops to
    // prompt for it.
    penv.insert(QStringLiteral("PGPASSWORD"), env.password);
    // UTF8 client encoding matches the fromUtf8 decoding of psql's output below.
    penv.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    p.setProcessEnvironment(penv);
    QStringList all{QStringLiteral("-h"), env.host, QStringLiteral("-p"), env.port, QStringLiteral("-U"), env.user,
                    QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-q")};
    all << args;
    p.start(QStringLiteral("psql"), all);
    if (!p.waitForFinished(120000)) {
        if (error) *error = QStringLiteral("psql timed out");
        return false;
    }
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    // A crash counts as failure even when the exit code reads 0.
    const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && error) *error = QString::fromUtf8(p.readAllStandardError());
    return ok;
}

bool PgEnv::recreateDatabase(const QString& name, const QStringList& sqlFiles, QString* error) const {
    // Connects to the postgres database because a database cannot be dropped while connected to
    // it; WITH (FORCE) also ends other sessions on it.
    if (!runPsql(*this, {QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-c"),
                         QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name)}, nullptr, error))
        return false;
    // template0 lets the new database take UTF8 whatever template1's encoding is. The double
    // quotes keep the name's case as given.
    if (!runPsql(*this, {QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-c"),
                         QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0").arg(name)}, nullptr, error))
        return false;
    for (const QString& file : sqlFiles)
        if (!runPsql(*this, {QStringLiteral("-d"), name, QStringLiteral("-f"), file}, nullptr, error)) return false;
    return true;
}

QString PgEnv::psql(const QString& database, const QString& sql, bool* ok) const {
    QString out, error;
    // -At gives unaligned, tuples-only output: a query returning one row with the value 2 prints
    // "2\n", which trimmed() turns into "2".
    const bool done = runPsql(*this, {QStringLiteral("-d"), database, QStringLiteral("-At"), QStringLiteral("-c"), sql}, &out, &error);
    if (ok) *ok = done;
    // On failure the standard error text is returned instead, so a test can print it; ok tells the
    // two apart.
    return done ? out.trimmed() : error;
}

QString PgEnv::oleDbString(const QString& database) const {
    return QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=%4;Password=%5")
        .arg(host, port, database, user, password);
}

QString PgEnv::odbcString(const QString& database) const {
    return QStringLiteral("Provider=MSDASQL;DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD=%6")
        .arg(odbcDriver, host, port, database, user, password);
}
