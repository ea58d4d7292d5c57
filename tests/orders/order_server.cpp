/*
 * Harness for the order tests. OrderServer::start prepares the home directory (database
 * connection, port output files, KP settings), launches tcpsrv with a clock file, opens its own
 * connection to the same database, and logs a WireClient in. Tests send requests with exchange,
 * read stored data with rows and scalar, and poll with rowsWhen, consoleShows and portOutput.
 * OrderTest::SetUp starts one server per test, naming a PostgreSQL database after the test. The
 * destructor closes the client, stops the server, releases the connection and drops that database,
 * in that order.
 */
#include "order_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>


std::string backendName(const testing::TestParamInfo<Backend>& info) {
    switch (info.param) {
    case Backend::Sqlite: return "SQLite";
    case Backend::Postgres: return "PostgreSQL";
    case Backend::Odbc: return "ODBC";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

OrderServer::~OrderServer() {
    client.close();
    server.stop();
    db.reset();
    // WITH (FORCE) ends sessions still attached to the database, so the drop does not fail on
    // them.
    if (!pgDatabase.isEmpty())
        pgEnv().psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(pgDatabase));
}

bool OrderServer::start(Backend kind, const QString& name, const QMap<QString, QString>& kpSettings, QString* error) {
    backend = kind;
    QString connection = QStringLiteral("Provider=SQLite;Data Source=") + home.file(QStringLiteral("data/tcpsrv.db"));
    if (kind != Backend::Sqlite) {
        // Process id plus lowercased test name, cut to 60 characters to stay within PostgreSQL's
        // identifier length. For example, pid 1234 and "OrderIntake" give "to1234_orderintake".
        pgDatabase = QStringLiteral("to%1_%2").arg(QCoreApplication::applicationPid()).arg(name.toLower()).left(60);
        if (!pgEnv().recreateDatabase(pgDatabase, pgDemoScripts(), error))
            return false;
        // The server reads its connection from GCNT, and the test opens the same one below.
        connection = kind == Backend::Odbc ? pgEnv().odbcString(pgDatabase) : pgEnv().oleDbString(pgDatabase);
        home.setIni(QStringLiteral("PARAM"), QStringLiteral("GCNT"), connection);
    }
    // Printer ports are redirected to files in the home directory, where portOutput reads them
    // back.
    home.setIni(QStringLiteral("PORTS"), QStringLiteral("LPT1"), QStringLiteral("lpt1.out"));
    home.setIni(QStringLiteral("PORTS"), QStringLiteral("LPT2"), QStringLiteral("lpt2.out"));
    home.setIni(QStringLiteral("PORTS"), QStringLiteral("COM2"), QStringLiteral("com2.out"));
    home.setIni(QStringLiteral("PORTS"), QStringLiteral("InitWaitMs"), QStringLiteral("0"));
    // Every entry of kpSettings becomes a key=value line under [VQ3/KP].
    QString settingsText = QStringLiteral("[VQ3/KP]\n");
    for (auto it = kpSettings.begin(); it != kpSettings.end(); ++it)
        settingsText += it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n');
    home.writeFile(QStringLiteral("settings.ini"), settingsText.toUtf8());

    if (!server.start({QStringLiteral("--clock-file"), home.file(QStringLiteral("clock.txt"))})) {
        *error = QStringLiteral("tcpsrv did not start: ") + server.errorOutput();
        return false;
    }
    tcpsrv::Failure failure;
    // This connection serves exec, rows and scalar, beside the server's own.
    if (!tcpsrv::ConnectADO(connection, &db, &failure)) {
        *error = QStringLiteral("cannot open the test database: ") + failure.description;
        return false;
    }
    if (!client.connectTo(server.port()) || !client.login().startsWith(QStringLiteral("VQ35TCPCNT00"))) {
        *error = QStringLiteral("login failed");
        return false;
    }
    return true;
}

// Sends the request, then an echo, and collects replies until the echo's answer or an empty reply
// (a 30 s timeout). The result holds every reply the request produced, for example an
// acknowledgement followed by a failure.
QStringList OrderServer::exchange(const QString& text, WireClient* on) {
    WireClient& c = on ? *on : client;
    c.send(text);
    c.send(QStringLiteral("VQ35ECHOSV00"));
    QStringList replies;
    for (;;) {
        const QString reply = c.readReply(30000);
        if (reply.isEmpty() || reply.startsWith(QStringLiteral("VQ35ECHOSV00000000"))) break;
        replies << reply;
    }
    return replies;
}

void OrderServer::exec(const QString& sql) {
    tcpsrv::Failure failure;
    // A failed statement fails the test, reporting the SQL and the database's message.
    ASSERT_TRUE(db->execute(sql, nullptr, &failure)) << sql.toStdString() << ": " << failure.description.toStdString();
}

QStringList OrderServer::rows(const QString& sql) {
    QStringList out;
    tcpsrv::Failure failure;
    auto result = db->query(sql, &failure);
    EXPECT_TRUE(result) << sql.toStdString() << ": " << failure.description.toStdString();
    // A failed query counts as a test failure and yields an empty list.
    if (!result) return out;
    while (result->next()) {
        QStringList values;
        for (int i = 0; i < result->columnCount(); ++i) values << result->text(i);
        // Columns are joined with '|', for example "A1-1|1|540".
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

QStringList OrderServer::rowsWhen(const QString& sql, const QStringList& expected) {
    QElapsedTimer timer;
    timer.start();
    QStringList now = rows(sql);
    // Re-reads every 20 ms for up to 10 s. The last rows are returned either way, so the caller's
    // comparison shows what was found.
    while (now != expected && timer.elapsed() < 10000) {
        QThread::msleep(20);
        now = rows(sql);
    }
    return now;
}

bool OrderServer::consoleShows(const QString& text) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        // Polls the server's error output every 20 ms for up to 20 s.
        if (server.errorOutput().contains(text)) return true;
        QThread::msleep(20);
    }
    return false;
}

QString OrderServer::scalar(const QString& sql) {
    const QStringList all = rows(sql);
    // Returns the first column of the first row, and an empty string when there are no rows.
    return all.isEmpty() ? QString() : all.first().section(QLatin1Char('|'), 0, 0);
}

QByteArray OrderServer::portOutput(const QString& file, int expectedCuts) {
    // Counts occurrences of this three-byte sequence, waiting up to 10 s for at least expectedCuts
    // of them.
    const QByteArray cut("\x1Bi\x01", 3);
    QElapsedTimer timer;
    timer.start();
    QByteArray bytes;
    while (timer.elapsed() < 10000) {
        bytes = home.readFile(file);
        if (bytes.count(cut) >= expectedCuts) break;
        QThread::msleep(20);
    }
    // The file is read again after a short pause, so output written after the expected cuts is
    // included.
    QThread::msleep(100);  // nothing more may follow
    return home.readFile(file);
}

void OrderTest::SetUp() {
    if (GetParam() != Backend::Sqlite) REQUIRE_PG(pgEnv());
    beforeLaunch();
    QString error;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised test's name looks like "NewOrderThenAppendToIt/0"; the part before '/' names
    // the database.
    ASSERT_TRUE(srv.start(GetParam(), QString::fromLatin1(info->name()).section(QLatin1Char('/'), 0, 0), kpSettings(), &error))
        << error.toStdString();
}

void OrderServer::nextSecond() {
    // The first call starts one second after the current time, and each later call adds one more
    // second.
    clock_ = (clock_.isValid() ? clock_ : QDateTime::currentDateTime()).addSecs(1);
    QFile file(home.file(QStringLiteral("clock.txt")));
    // Truncating leaves only the new time in the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(clock_.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1());
}
