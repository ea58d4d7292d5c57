#pragma once
#include <gtest/gtest.h>
#include <QDateTime>
#include <QTemporaryDir>
#include <memory>
#include "db/connection.h"
#include "printing/print_context.h"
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

    tcpsrv::PrintContext context();

    std::unique_ptr<tcpsrv::DbConnection> conn;
    QTemporaryDir dir;

private:
    QString pgDatabase_;
};

#define TICKET_DBS testing::Values(TicketDb::Sqlite, TicketDb::Postgres), ticketDbName
