#pragma once
#include <gtest/gtest.h>
#include <QDateTime>
#include <QTemporaryDir>
#include <memory>
#include "core/console.h"
#include "core/server_config.h"
#include "core/server_state.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/service_snapshot.h"
#include "printing/print_context.h"
#include "printing/print_forms.h"
#include "printing/printer_sink.h"
#include "qstring_printer.h"

// A fresh database (embedded SQLite, or PostgreSQL through libpq) with the schema and demo
// data, a settings store of its own, and helpers to put one order batch in it.
enum class TicketDb { Sqlite, Postgres };
std::string ticketDbName(const testing::TestParamInfo<TicketDb>& info);

class PageTicketTest : public testing::TestWithParam<TicketDb> {
protected:
    void SetUp() override;
    void TearDown() override;

    struct Item {
        QString name;
        QString type = QStringLiteral("NM");
        double qty = 1;
        double amt = 100;
        double price = 100;
        QString remark;
        QString priceCap;
        QString kport = QStringLiteral("PK");
        QString refKPType = QStringLiteral("K1");
        QString delMark;
        QString servType;
        QString ksMark;
        QString kpMark;
    };

    // An open order header (RNo returned); `remark` as given.
    void addOrder(const QString& orderPID, const QString& tblName, int areaNo, int tblNo, double custTotal,
                  const QString& remark = QString(), const QString& checkNo = QString());
    // The batch's items, ListNo 1, 2, ... in the given order.
    void addItems(const QString& orderPID, const QString& orderTime, const std::vector<Item>& items,
                  const QString& user = QStringLiteral("U01"));
    void exec(const QString& sql);
    QString scalar(const QString& sql);
    void setKp(const QString& key, const QString& value);

    // A print context over this fixture's database, settings and sink. The configuration is
    // read from the program folder `dir` (its INI file) at each call.
    tcpsrv::PrintContext context();
    // Waits until the sink has delivered every ticket handed to it.
    bool waitPrinted() { return sink->waitIdle(10000); }

    std::unique_ptr<tcpsrv::DbConnection> conn;
    QTemporaryDir dir;
    QString printOrderNoAmt = QStringLiteral("N");
    tcpsrv::ServerState state;
    tcpsrv::Console console;
    tcpsrv::SettingsStore store;
    tcpsrv::PrintForms forms;
    std::unique_ptr<tcpsrv::PrinterSink> sink;
    std::shared_ptr<const tcpsrv::ServerConfig> config;
    std::shared_ptr<const tcpsrv::ServiceSnapshot> service;

private:
    QString pgDatabase_;
    std::vector<std::pair<std::shared_ptr<const tcpsrv::ServerConfig>, std::shared_ptr<const tcpsrv::ServiceSnapshot>>> keepAlive_;
};

#define TICKET_DBS testing::Values(TicketDb::Sqlite, TicketDb::Postgres), ticketDbName
