#pragma once
// A running tcpsrv on a fresh database of one kind (SQLite, PostgreSQL or PostgreSQL over
// ODBC) with its receipt printer ports pointed at files, a logged-in terminal and a
// direct connection to the same database.
#include <QDateTime>
#include <QMap>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include "db/connection.h"
#include "support/pg_env.h"
#include "support/qstring_printer.h"
#include "support/server_process.h"
#include "support/temp_home.h"
#include "support/wire_client.h"

enum class Backend { Sqlite, Postgres, Odbc };

std::string backendName(const testing::TestParamInfo<Backend>& info);

class OrderServer {
public:
    ~OrderServer();

    // Prepares the database and the INI file (ports LPT1, LPT2 and COM2 write to files in the
    // program folder, no initialisation wait), then starts the server.
    bool start(Backend backend, const QString& name, const QMap<QString, QString>& kpSettings, QString* error);

    // Sends a request and returns every reply it got. The handler acknowledges before it
    // works, so an ECHOSV sent behind it on the same connection marks its end.
    QStringList exchange(const QString& text, WireClient* on = nullptr);
    void exec(const QString& sql);
    // The first column of the first row as text ("" when there is no row).
    QString scalar(const QString& sql);
    // Every row, columns joined by "|".
    QStringList rows(const QString& sql);
    // The rows once they equal `expected` (KPMark is written when a ticket is delivered),
    // or as they are after 10 s.
    QStringList rowsWhen(const QString& sql, const QStringList& expected);
    // Waits (at most 20 s) for a text on the server's console.
    bool consoleShows(const QString& text);
    // Moves the server's clock one second on (its first call fixes it at the time now), so
    // the next order is a batch of its own.
    void nextSecond();
    // Bytes written to a port's file once delivery has gone quiet.
    QByteArray portOutput(const QString& file, int expectedCuts);

    Backend backend = Backend::Sqlite;
    TempHome home;
    ServerProcess server{home};
    WireClient client;
    std::unique_ptr<tcpsrv::DbConnection> db;
    QString pgDatabase;

private:
    QDateTime clock_;
};

// Parameterised over the backends; PostgreSQL runs are skipped without a test server.
class OrderTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    // The VQ3/KP settings of the test's server.
    virtual QMap<QString, QString> kpSettings() const { return {}; }
    // INI settings added before the server starts.
    virtual void beforeLaunch() {}
    OrderServer srv;
};

inline const QString kAck = QStringLiteral("VQ35SELECT00000000");
inline const QString kReturnAck = QStringLiteral("VQ35RTNODR00000000");
