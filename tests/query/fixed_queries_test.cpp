// QRYODR, QSTODR, QSTORE and GETUSR end to end. The demo database's operating date is
// 2025/01/02.
#include "query_server.h"

namespace {

// The demo database's operating date as a quoted SQL literal, pasted unquoted into the INSERT
// templates. It is every row's OrderDate and the usual OPDate of an item.
const QString kOpDate = QStringLiteral("'2025/01/02 00:00:00'");

class FixedQueries : public QueryTest {
protected:
    // Inserts an order header. An empty billTime leaves the order unbilled and gives it an empty
    // CheckNo; otherwise CheckNo is "C-" plus the PID. The chained arg calls fill %1–%3, then %4
    // through %7 in turn.
    void order(const QString& pid, const QString& table, const QString& billTime, double amount, int guests,
               const QString& date = kOpDate) {
        srv.exec(QStringLiteral("INSERT INTO ORDERH (OrderPID, OrderDate, TblName, OrderAmt, CheckNo, BillTime, CustTotal) "
                                "VALUES ('%1', %2, '%3', %4, '%5', '%6', %7)")
                     .arg(pid, date, table).arg(amount).arg(billTime.isEmpty() ? QString() : QStringLiteral("C-") + pid)
                     .arg(billTime).arg(guests));
    }
    // Inserts an order item. opDate is pasted raw, so passing "NULL" stores a NULL OPDate. The
    // table name is the PID's part before the first '-' ("A1-002" gives "A1"), and amt fills both
    // Price and Amt.
    void item(int rno, const QString& pid, const QString& opDate, int listNo, const QString& name, double amt,
              const QString& refCheck = QString()) {
        srv.exec(QStringLiteral("INSERT INTO ORDERI (RNo, OPDate, OrderPID, OrderDate, TblName, TypeNo, ListNo, ItemName, "
                                "ItemType, Price, Qty, Amt, PriceType, PriceCap, POSID, DelMark, ItemCode, RefKPType, "
                                "Remark, RefCheckNo, FileDate) VALUES (%1, %2, '%3', %4, '%5', 1, %6, '%7', 'NM', %8, 1, %8, "
                                "'1', '例', 'P01', '', 'A001', '', '', '%9', '2025/01/02 12:00:00')")
                     .arg(rno).arg(opDate, pid, kOpDate, pid.section(QLatin1Char('-'), 0, 0)).arg(listNo)
                     .arg(name).arg(amt).arg(refCheck));
    }
    // Inserts a check for the operating date. Passing an empty billTime marks it as not billed.
    void check(const QString& no, double amt, const QString& shiftId, const QString& shiftName,
               const QString& billTime = QStringLiteral("20:00")) {
        srv.exec(QStringLiteral("INSERT INTO OCHECK (CheckNo, CheckDate, CheckAmt, BillTime, ShiftID, ShiftName) "
                                "VALUES ('%1', %2, %3, '%4', '%5', '%6')")
                     .arg(no, kOpDate).arg(amt).arg(billTime, shiftId, shiftName));
    }
};

// The record the server returns for an item made by item(): RNo, table, TypeNo 1, name, NM, price,
// quantity 1, amount, "1", "例", "P01", the empty DelMark, "A001", two empty fields and the PID.
// ListNo, the dates and RefCheckNo are not in it.
QString itemRecord(int rno, const QString& name, const QString& amt, const QString& pid) {
    return QStringLiteral("%1\t%2\t1\t%3\tNM\t%4\t1\t%4\t1\t例\tP01\t\tA001\t\t\t%5")
        .arg(rno).arg(pid.section(QLatin1Char('-'), 0, 0), name, amt, pid);
}

// Only items of the unbilled A1-002 with a NULL or current OPDate appear, sorted by ListNo (12,
// 11, 13). Item 14 is from the day before and item 15 belongs to the billed A1-001.
TEST_P(FixedQueries, QryOdrListsTheOpenItemsOfOneTable) {
    order(QStringLiteral("A1-002"), QStringLiteral("A1"), QString(), 450, 2);
    order(QStringLiteral("A1-001"), QStringLiteral("A1"), QStringLiteral("13:10"), 100, 2);  // billed
    item(11, QStringLiteral("A1-002"), QStringLiteral("NULL"), 2, QStringLiteral("酸辣湯"), 80);
    item(12, QStringLiteral("A1-002"), kOpDate, 1, QStringLiteral("宮保雞丁"), 180);
    item(13, QStringLiteral("A1-002"), QStringLiteral("NULL"), 3, QStringLiteral("白飯"), 15);
    item(14, QStringLiteral("A1-002"), QStringLiteral("'2025/01/01 00:00:00'"), 4, QStringLiteral("昨日"), 50);
    item(15, QStringLiteral("A1-001"), kOpDate, 1, QStringLiteral("已結帳"), 100);

    const QString expected = QStringLiteral("VQ35QryOdr00000000;") +
                             itemRecord(12, QStringLiteral("宮保雞丁"), QStringLiteral("180"), QStringLiteral("A1-002")) +
                             QLatin1Char(';') +
                             itemRecord(11, QStringLiteral("酸辣湯"), QStringLiteral("80"), QStringLiteral("A1-002")) +
                             QLatin1Char(';') +
                             itemRecord(13, QStringLiteral("白飯"), QStringLiteral("15"), QStringLiteral("A1-002"));
    // QSTODR gets the same reply as QRYODR, QryOdr header included. The count arrives as a
    // separate second reply.
    for (const QString& type : {QStringLiteral("QRYODR"), QStringLiteral("QSTODR")}) {
        EXPECT_EQ(srv.request(QStringLiteral("VQ35") + type + QStringLiteral("00A1")), expected);
        EXPECT_EQ(srv.client.readReply(), QStringLiteral(";RECORD_3"));
    }
}

// Both pieces carry their own ETX terminator, which readRawReply keeps.
TEST_P(FixedQueries, QryOdrWithoutOpenItemsSendsTwoTerminatedPieces) {
    srv.client.send(QStringLiteral("VQ35QRYODR00B2"));
    EXPECT_EQ(srv.client.readRawReply(), QByteArray("VQ35QryOdr00000000\x03"));
    EXPECT_EQ(srv.client.readRawReply(), QByteArray(";RECORD_0\x03"));
    // A table name is a value, never SQL.
    srv.client.send(QStringLiteral("VQ35QRYODR00A1' or '1'='1"));
    EXPECT_EQ(srv.client.readRawReply(), QByteArray("VQ35QryOdr00000000\x03"));
    EXPECT_EQ(srv.client.readRawReply(), QByteArray(";RECORD_0\x03"));
}

// Billed checks are C1–C3: 1000.4 + 500 + 2000 = 3,500, with the fraction dropped. Expenses are
// 120 + 30 = 150. The 早班 shift is 1500.4 minus the 120 charged to C2, giving 1,380. Shift 2 has no
// name, so it is listed as 當班收銀. A1-001 is unbilled at 1,234. The estimate is 1,380 + 2,000 +
// 1,234 = 4,614. The seat rate is 30 guests over 120 seats, 25%.
TEST_P(FixedQueries, QStoreReportsTheDay) {
    check(QStringLiteral("C1"), 1000.4, QStringLiteral("1"), QStringLiteral("早班"));
    check(QStringLiteral("C2"), 500, QStringLiteral("1"), QStringLiteral("早班"));
    check(QStringLiteral("C3"), 2000, QStringLiteral("2"), QString());
    check(QStringLiteral("C4"), 999, QStringLiteral("2"), QString(), QString());  // not billed
    order(QStringLiteral("X-001"), QStringLiteral("X"), QStringLiteral("20:00"), 0, 0);
    item(21, QStringLiteral("X-001"), kOpDate, 1, QStringLiteral("支出雜費"), 120, QStringLiteral("C2"));
    item(22, QStringLiteral("X-001"), kOpDate, 2, QStringLiteral("支出文具"), 30);
    order(QStringLiteral("A1-001"), QStringLiteral("A1"), QString(), 1234, 30);
    srv.exec(QStringLiteral("UPDATE TBLINFO SET TblSeat = 0"));
    srv.exec(QStringLiteral("UPDATE TBLINFO SET TblSeat = 120 WHERE TblName = 'A1'"));

    const QString report = QStringLiteral(
        "目前收銀總金額:3,500\r\n"
        "\r\n"
        "    支出總金額:150\r\n"
        "各班收銀(不含支出)\r\n"
        "早班          :1,380     \r\n"
        "當班收銀      :2,000     \r\n"
        "\r\n"
        "未買單金額    :1,234     \r\n"
        "\r\n"
        "當日預估營收  :4,614     \r\n"
        "\r\n"
        "入座總客數    :30        \r\n"
        "\r\n"
        "    入座率    :  25%\r\n");
    EXPECT_EQ(srv.request(QStringLiteral("VQ35QSTORE002025/01/02")), QStringLiteral("VQ35QSTORE00000000") + report);
}

// Guest counts get no thousands separator and are padded to ten characters. 2469134 seats is
// exactly twice the guests, which gives 50%.
TEST_P(FixedQueries, QStoreGuestCountIsWrittenInFull) {
    order(QStringLiteral("A1-001"), QStringLiteral("A1"), QString(), 0, 1234567);
    srv.exec(QStringLiteral("UPDATE TBLINFO SET TblSeat = 0"));
    srv.exec(QStringLiteral("UPDATE TBLINFO SET TblSeat = 2469134 WHERE TblName = 'A1'"));
    const QString reply = srv.request(QStringLiteral("VQ35QSTORE002025/01/02"));
    EXPECT_TRUE(reply.endsWith(QStringLiteral("\r\n入座總客數    :1234567   \r\n\r\n    入座率    :  50%\r\n")))
        << reply.toStdString();
}

// A day with no rows has no shift lines, and the reply ends after the estimate, with no guest
// count or seat rate.
TEST_P(FixedQueries, QStoreOfAnEmptyDay) {
    EXPECT_EQ(srv.request(QStringLiteral("VQ35QSTORE002024/12/31")),
              QStringLiteral("VQ35QSTORE00000000目前收銀總金額:0\r\n\r\n    支出總金額:0\r\n各班收銀(不含支出)\r\n\r\n"
                             "未買單金額    :0         \r\n\r\n當日預估營收  :0         \r\n"));
}

TEST_P(FixedQueries, GetUsrStreamsTheUsersOfTheMenuDatabase) {
    // The main string serves as the menu string: the embedded file itself on the default.
    // PostgreSQL folds the column names to lower case.
    const QString names = srv.backend == Backend::Sqlite ? QStringLiteral("UserID\tUserName\tUserPWD;")
                                                         : QStringLiteral("userid\tusername\tuserpwd;");
    // Column names and rows come in one reply, with the count after the last row's ';'.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35GETUSR00")),
              QStringLiteral("VQ35GetUsr00000000") + names +
                  QStringLiteral("0001\t店長\t1111;0002\t領班\t2222;0003\t服務生\t3333;RECORD_3"));
    srv.exec(QStringLiteral("DELETE FROM ID_USER"));
    // With no users, the reply is the header alone, with no column names and no RECORD_0.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35GETUSR00")), QStringLiteral("VQ35GetUsr00000000"));
}

// Each test runs once on SQLite and once on PostgreSQL.
QUERY_BACKENDS(FixedQueries);

}  // namespace
