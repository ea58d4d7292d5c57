// ORDERB and RTNODR over a socket: what is stored, and what a bad request leaves behind.
#include <QThread>
#include "order_lines.h"
#include "order_server.h"

namespace {

// Chicken is 180 × 1 = 180 and soup is 120 × 3 = 360, so an order of both comes to 540, orderA1's
// default amount.
const ItemLine kChicken{QStringLiteral("宮保雞丁"), QStringLiteral("NM"), QStringLiteral("180"), QStringLiteral("1"),
                        QStringLiteral("180")};
const ItemLine kSoup{QStringLiteral("酸辣湯"), QStringLiteral("NM"), QStringLiteral("120"), QStringLiteral("3"),
                     QStringLiteral("360")};

// Area 1, table 1, table name A1, 2 guests. `blanks` lines of two spaces follow the first item.
QString orderA1(const QList<ItemLine>& items, const QString& amount = QStringLiteral("540"), int blanks = 0) {
    return orderRequest(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A1"), QStringLiteral("2"), amount, items,
                        blanks);
}

using OrderIntake = OrderTest;

TEST_P(OrderIntake, NewOrderThenAppendToIt) {
    ASSERT_EQ(srv.exchange(orderA1({kChicken, kSoup}, QStringLiteral("540"), 2)), QStringList{kAck});
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT OrderPID, TblSeq, OrderAmt, CustTotal, UserID, ServID, POSID, StoreID, "
                                      "AreaNo, TblNo, CheckNo, BillTime FROM ORDERH")),
              QStringList{QStringLiteral("A1-1|1|540|2|U01|P01|P01|001|1|1||")});
    // the two blank lines leave a gap in ListNo
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT ListNo, ItemName, Qty, Amt, OrderUserID, TblSeq, KPMark FROM ORDERI ORDER BY RNo")),
              (QStringList{QStringLiteral("1|宮保雞丁|1|180|U01|1|"), QStringLiteral("4|酸辣湯|3|360|U01|1|")}));
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT SeqCount FROM TBLINFO WHERE TblName = 'A1'")), QStringLiteral("1"));
    // The query accepts either text form of the same day.
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERI WHERE OrderDate = '2025-01-02' OR OrderDate = '2025/01/02 00:00:00'")),
              QStringLiteral("2"));

    // A later clock gives the second batch its own OrderTime. The count of 2 distinct times shows
    // it was appended to A1-1, and 540 + 360 = 900.
    srv.nextSecond();  // a new batch time
    ASSERT_EQ(srv.exchange(orderA1({kSoup}, QStringLiteral("360"))), QStringList{kAck});
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT OrderPID, TblSeq, OrderAmt FROM ORDERH")),
              QStringList{QStringLiteral("A1-1|1|900")});
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(DISTINCT OrderTime) FROM ORDERI WHERE OrderPID = 'A1-1'")),
              QStringLiteral("2"));
    // The appended soup line does not push ListNo past 4. SeqCount stays 1 because no new order
    // was opened.
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT max(ListNo) FROM ORDERI WHERE ItemName = '酸辣湯'")), QStringLiteral("4"));
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT SeqCount FROM TBLINFO WHERE TblName = 'A1'")), QStringLiteral("1"));
}

TEST_P(OrderIntake, BilledTableOpensTheNextFreeNumber) {
    ASSERT_EQ(srv.exchange(orderA1({kChicken})), QStringList{kAck});
    // Setting BillTime and CheckNo bills A1-1. A row billed at 13:00 then takes A1-2, so the next
    // order must skip to 3.
    srv.exec(QStringLiteral("UPDATE ORDERH SET BillTime = '12:30', CheckNo = 'C1'"));
    // another program already used A1-2 today
    srv.exec(QStringLiteral("INSERT INTO ORDERH (OrderPID, OrderDate, TblName, TblSeq, BillTime) "
                            "VALUES ('A1-2', '2025/01/02 00:00:00', 'A1', 2, '13:00')"));
    ASSERT_EQ(srv.exchange(orderA1({kSoup}, QStringLiteral("360"))), QStringList{kAck});
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT OrderPID, TblSeq, OrderAmt FROM ORDERH WHERE BillTime = '' ORDER BY RNo")),
              QStringList{QStringLiteral("A1-3|3|360")});
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT OrderPID, TblSeq FROM ORDERI WHERE ItemName = '酸辣湯'")),
              QStringList{QStringLiteral("A1-3|3")});
    // SeqCount is 2 here while the new order's number is 3.
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT SeqCount FROM TBLINFO WHERE TblName = 'A1'")), QStringLiteral("2"));
}

TEST_P(OrderIntake, HeaderOnlyAndTextInNumericFields) {
    // In the header, area "x", guests "two" and amount "12.5元" hold text and "5abc" has trailing
    // text. The item has TypeNo "T", price "abc", quantity "2x" and an empty amount. Quotes appear
    // in the user and in the item name.
    ASSERT_EQ(srv.exchange(QStringLiteral("VQ35ORDERB00") +
                          QStringLiteral("x\t5abc\tA5\ttwo\t12.5元\tU'01\tP01;A5\tT\t'奶茶'\tNM\tabc\t2x\t\t\t\t\tP01\t\t\t\t")),
              QStringList{kAck});
    // Text reads as 0 and leading digits are kept: "x" becomes 0, "5abc" 5, "12.5元" 12.5, "2x" 2.
    // The quotes reach the database unchanged.
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT OrderPID, AreaNo, TblNo, CustTotal, OrderAmt, UserID FROM ORDERH")),
              QStringList{QStringLiteral("A5-1|0|5|0|12.5|U'01")});
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT TypeNo, ItemName, Price, Qty, Amt FROM ORDERI")),
              QStringList{QStringLiteral("0|'奶茶'|0|2|0")});
    // the table's numbering key is the area and table number, two digits each
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = '0005' AND NoBy = '20250102'")),
              QStringLiteral("2"));
}

// Every case is acknowledged first and then fails. The loop relies on each rollback leaving ORDERH
// and ORDERI empty for the next case.
TEST_P(OrderIntake, BadRequestsRollBackAndFailAfterTheAcknowledgement) {
    struct Case { const char* what; QString request; };
    ItemLine shortLine = kSoup;
    const Case cases[] = {
        {"header with 6 fields", QStringLiteral("VQ35ORDERB001\t1\tA1\t2\t540\tU01;") + kChicken.text(QStringLiteral("A1"))},
        {"item line with 14 fields",
         orderA1({kChicken}) + QLatin1Char(';') + kSoup.text(QStringLiteral("A1")).section(QLatin1Char('\t'), 0, 13)},
        // only blanks make a line empty; TABs make an item line of empty fields
        {"item line of three TABs", orderA1({kChicken}) + QStringLiteral(";\t\t\t")},
    };
    for (const Case& c : cases) {
        const QStringList replies = srv.exchange(c.request);
        ASSERT_EQ(replies.size(), 2) << c.what;
        EXPECT_EQ(replies[0], kAck) << c.what;
        // the failure reply carries no reason
        EXPECT_EQ(replies[1], QStringLiteral("VQ35ORDERB12000000")) << c.what;
        EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERH")), QStringLiteral("0")) << c.what;
        EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERI")), QStringLiteral("0")) << c.what;
    }
    // The log names the handler where a failure happened.
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("fmTCPSrv_MsgOrdreB")));
}

TEST_P(OrderIntake, NumbersTooBigForTheirColumnsFailAlikeOnEveryDatabase) {
    // ORDERH.AreaNo and TblNo are 32-bit integers and xxNO.NoCode holds 20 characters;
    // SQLite would store what PostgreSQL refuses.
    struct Case { const char* what; QString area, table; };
    const Case cases[] = {
        {"area number one past the integer range", QStringLiteral("2147483648"), QStringLiteral("1")},
        {"area number one below it", QStringLiteral("-2147483649"), QStringLiteral("1")},
        {"table number beyond 64 bits", QStringLiteral("1"), QStringLiteral("99999999999999999999")},
        {"table number of 400 digits", QStringLiteral("1"), QString(400, u'9')},
        {"numbering key of 22 characters", QStringLiteral("-2147483648"), QStringLiteral("-2147483648")},
    };
    for (const Case& c : cases) {
        const QStringList replies = srv.exchange(orderRequest(c.area, c.table, QStringLiteral("A1"), QStringLiteral("2"),
                                                              QStringLiteral("180"), {kChicken}));
        ASSERT_EQ(replies.size(), 2) << c.what;
        EXPECT_EQ(replies[0], kAck) << c.what;
        EXPECT_EQ(replies[1], QStringLiteral("VQ35ORDERB12000000")) << c.what;
        EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERH")), QStringLiteral("0")) << c.what;
        EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERI")), QStringLiteral("0")) << c.what;
        // With no xxNO row and SeqCount 0, no number was drawn before the rollback.
        EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM xxNO WHERE NoBy = '20250102'")), QStringLiteral("0"))
            << c.what;
        EXPECT_EQ(srv.scalar(QStringLiteral("SELECT SeqCount FROM TBLINFO WHERE TblName = 'A1'")), QStringLiteral("0"))
            << c.what;
    }
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("does not fit ORDERH.AreaNo/TblNo")));
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("longer than 20 characters")));

    // the largest numbers still fit: a key of exactly 20 characters
    ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("2147483647"), QStringLiteral("2147483647"), QStringLiteral("A1"),
                                        QStringLiteral("2"), QStringLiteral("180"), {kChicken})),
              QStringList{kAck});
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT OrderPID, AreaNo, TblNo FROM ORDERH")),
              QStringList{QStringLiteral("A1-1|2147483647|2147483647")});
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT NoCode FROM xxNO WHERE NoBy = '20250102'")),
              QStringLiteral("21474836472147483647"));
    // an open order takes further batches whatever numbers they carry: only a new order stores them
    srv.nextSecond();
    // Thirty nines would fail for a new order, but A1 is open, so the batch is added: 180 + 120 =
    // 300.
    ASSERT_EQ(srv.exchange(orderRequest(QStringLiteral("1"), QString(30, u'9'), QStringLiteral("A1"), QStringLiteral("2"),
                                        QStringLiteral("120"), {kSoup})),
              QStringList{kAck});
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT OrderPID, OrderAmt FROM ORDERH")), QStringList{QStringLiteral("A1-1|300")});
}

TEST_P(OrderIntake, DatabaseFailureInsideTheTransactionRollsBack) {
    // a table the transaction writes is missing: the numbering table, or TBLINFO after it
    const QString tables[] = {QStringLiteral("xxNO"), QStringLiteral("TBLINFO")};
    for (const QString& table : tables) {
        // Renaming a table makes the transaction fail at that step. The table is renamed back
        // after each case, so the next case and the final order run on the full schema.
        srv.exec(QStringLiteral("ALTER TABLE %1 RENAME TO gone").arg(table));
        const QStringList replies = srv.exchange(orderA1({kChicken}));
        ASSERT_EQ(replies.size(), 2) << table.toStdString();
        EXPECT_EQ(replies[0], kAck);
        EXPECT_EQ(replies[1], QStringLiteral("VQ35ORDERB12000000")) << table.toStdString();
        EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERH")), QStringLiteral("0"));
        srv.exec(QStringLiteral("ALTER TABLE gone RENAME TO %1").arg(table));
    }
    // The numbering failure also appears on the server's error output.
    EXPECT_TRUE(srv.server.errorOutput().contains(QStringLiteral("自動編號程序錯誤")));
    // the server goes on serving
    EXPECT_EQ(srv.exchange(orderA1({kChicken})), QStringList{kAck});
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERI")), QStringLiteral("1"));
}

// Ten identical orders for A1, interleaved from two connections, all land in A1-1: 10 × 180 = 1800
// over 10 item rows.
TEST_P(OrderIntake, TwoTerminalsOrderingForOneTableShareOneOrder) {
    auto second = std::make_unique<WireClient>();
    ASSERT_TRUE(second->connectTo(srv.server.port()));
    second->login();
    const QString request = orderA1({kChicken}, QStringLiteral("180"));
    for (int i = 0; i < 5; ++i) {
        srv.client.send(request);
        second->send(request);
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(srv.client.readReply(), kAck);
        EXPECT_EQ(second->readReply(), kAck);
    }
    // The acknowledgement comes before the order is stored (a failure reply would follow it). An
    // echo round trip on each connection therefore waits until the server has finished with
    // everything sent before it.
    srv.exchange(QStringLiteral("VQ35ECHOSV00"));
    srv.exchange(QStringLiteral("VQ35ECHOSV00"), second.get());
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT OrderPID, OrderAmt FROM ORDERH")), QStringList{QStringLiteral("A1-1|1800")});
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERI")), QStringLiteral("10"));
}

TEST_P(OrderIntake, TerminalsOrderingForOtherTablesAtOnceDrawDistinctNumbers) {
    // Ten tables that share one numbering key (area 1, table 1), ordered from two terminals
    // at once: every order is stored, each with a number of its own.
    auto second = std::make_unique<WireClient>();
    ASSERT_TRUE(second->connectTo(srv.server.port()));
    second->login();
    for (int i = 1; i <= 5; ++i) {
        srv.client.send(orderRequest(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A%1").arg(i),
                                     QStringLiteral("2"), QStringLiteral("180"), {kChicken}));
        second->send(orderRequest(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("B%1").arg(i),
                                  QStringLiteral("2"), QStringLiteral("180"), {kChicken}));
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(srv.client.readReply(), kAck);
        EXPECT_EQ(second->readReply(), kAck);
    }
    srv.exchange(QStringLiteral("VQ35ECHOSV00"));
    srv.exchange(QStringLiteral("VQ35ECHOSV00"), second.get());
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERH")), QStringLiteral("10"));
    // Ten distinct numbers with a maximum of 10 mean 1 to 10 were each drawn once, with no gap and
    // no duplicate.
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(DISTINCT TblSeq) FROM ORDERH")), QStringLiteral("10"));
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT max(TblSeq) FROM ORDERH")), QStringLiteral("10"));
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERI")), QStringLiteral("10"));
}

TEST_P(OrderIntake, WorkersConnectionsAreOpenWhenTheServiceListens) {
    // Only the PostgreSQL server can list the sessions opened by tcpsrv.
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "connections are counted on the PostgreSQL server";
    // Before any request: the worker threads' connections (16), beside the test's own.
    const QString count = pgEnv().psql(QStringLiteral("postgres"),
                                       QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' "
                                                      "AND application_name = 'tcpsrv'").arg(srv.pgDatabase));
    // At least 16 connections must exist already, before any request is sent.
    EXPECT_GE(count.trimmed().toInt(), 16) << count.toStdString();
}

// ---- RTNODR

class ItemReturn : public OrderTest {
protected:
    void SetUp() override {
        OrderTest::SetUp();
        // A skipped or failed base SetUp leaves no server to order from.
        if (IsSkipped() || HasFatalFailure()) return;
        // The gift is the chicken line with amount 0 and DelMark "F". The order's amount is 360,
        // the soup's alone.
        ItemLine gift = kChicken;
        gift.amt = QStringLiteral("0");
        gift.delMark = QStringLiteral("F");
        // The soup is listed first, so its line has ListNo 1.
        ASSERT_EQ(srv.exchange(orderA1({kSoup, gift}, QStringLiteral("360"))), QStringList{kAck});
        soup = srv.scalar(QStringLiteral("SELECT RNo FROM ORDERI WHERE ItemName = '酸辣湯'"));
        chicken = srv.scalar(QStringLiteral("SELECT RNo FROM ORDERI WHERE ItemName = '宮保雞丁'"));
    }
    QString soup, chicken;
};

TEST_P(ItemReturn, PartThenAllOfAnItem) {
    // Returning 1 of the 3 soups writes a "D" row of -1 × 120 = -120, under the returning user
    // U02. The original line's DelMark becomes the returned count "1", and OrderAmt drops to 360 -
    // 120 = 240.
    ASSERT_EQ(srv.exchange(returnRequest(soup, QStringLiteral("1"), QStringLiteral("太鹹"))), QStringList{kReturnAck});
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT DelMark, UpdDate FROM ORDERI WHERE RNo = ") + soup),
              QStringList{QStringLiteral("1|")});
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT OrderPID, ItemName, Price, Qty, Amt, DelMark, OrderUserID, POSID, Remark, ListNo, "
                                      "TblSeq, KPMark FROM ORDERI WHERE DelMark = 'D'")),
              QStringList{QStringLiteral("A1-1|酸辣湯|120|-1|-120|D|U02|U02|太鹹|1|1|")});
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT OrderAmt FROM ORDERH")), QStringLiteral("240"));

    // a return of at least the ordered quantity also stamps the item; DelMark accumulates
    ASSERT_EQ(srv.exchange(returnRequest(soup, QStringLiteral("3"))), QStringList{kReturnAck});
    // 1 + 3 = 4. Returning 3 reaches the ordered quantity of 3, which stamps UpdDate.
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT DelMark FROM ORDERI WHERE RNo = ") + soup), QStringLiteral("4"));
    EXPECT_FALSE(srv.scalar(QStringLiteral("SELECT UpdDate FROM ORDERI WHERE RNo = ") + soup).isEmpty());
    // an empty remark keeps the item's own
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT Qty, Amt, Remark FROM ORDERI WHERE DelMark = 'D' ORDER BY RNo")),
              (QStringList{QStringLiteral("-1|-120|太鹹"), QStringLiteral("-3|-360|")}));
    // 240 - 360 = -120: the returns are not capped at what was ordered.
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT OrderAmt FROM ORDERH")), QStringLiteral("-120"));
}

TEST_P(ItemReturn, ComplimentaryItemKeepsAmountZero) {
    // The gift's amount is 0, so the return row's amount is 0 and OrderAmt stays 360. Returning 1
    // reaches its quantity of 1, so UpdDate is stamped.
    ASSERT_EQ(srv.exchange(returnRequest(chicken, QStringLiteral("1"))), QStringList{kReturnAck});
    EXPECT_EQ(srv.rows(QStringLiteral("SELECT Qty, Amt FROM ORDERI WHERE DelMark = 'D'")), QStringList{QStringLiteral("-1|0")});
    EXPECT_FALSE(srv.scalar(QStringLiteral("SELECT UpdDate FROM ORDERI WHERE RNo = ") + chicken).isEmpty());
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT OrderAmt FROM ORDERH")), QStringLiteral("360"));
}

TEST_P(ItemReturn, BadRequestsChangeNothing) {
    const QString cases[] = {
        QStringLiteral("VQ35RTNODR00") + soup + QStringLiteral("\t1\tU02"),  // three fields
        returnRequest(QStringLiteral("99999"), QStringLiteral("1")),         // unknown RNo
        returnRequest(QStringLiteral("abc"), QStringLiteral("1")),
    };
    for (const QString& request : cases) {
        // Every bad return is acknowledged first, then answered with the failure reply.
        const QStringList replies = srv.exchange(request);
        ASSERT_EQ(replies.size(), 2) << request.toStdString();
        EXPECT_EQ(replies[0], kReturnAck);
        EXPECT_EQ(replies[1], QStringLiteral("VQ35RTNODR32000000")) << request.toStdString();
    }
    // Still only the two original lines, and the soup's DelMark is untouched.
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT count(*) FROM ORDERI")), QStringLiteral("2"));
    EXPECT_EQ(srv.scalar(QStringLiteral("SELECT DelMark FROM ORDERI WHERE RNo = ") + soup), QString());
}

// Both suites run on each of the three backends, named by backendName.
const auto kBackends = testing::Values(Backend::Sqlite, Backend::Postgres, Backend::Odbc);
INSTANTIATE_TEST_SUITE_P(Db, OrderIntake, kBackends, backendName);
INSTANTIATE_TEST_SUITE_P(Db, ItemReturn, kBackends, backendName);

}  // namespace
