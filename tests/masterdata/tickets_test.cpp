// TK_ADD and TK_DEL end to end: ticket batches, their numbers and the application log.
#include "masterdata_server.h"

namespace {

// A TK_ADD body: batch, type, description, first and last number, sale and valid-until
// dates, count, price, amount, customer, store, remark, address 1 and 2, mobile, ZIP,
// telephone 1 and 2, customer serial number.
QString tkAdd(const QString& batch, const QString& first, const QString& last, const QString& store = QStringLiteral("001")) {
    // The body has twenty comma-separated fields, and %4 is the store, the twelfth. The
    // description holds a single quote and CJK text, so every add also checks that quoting and
    // encoding reach the tables unchanged.
    return QStringLiteral("VQ35TK_ADD00%1,T1,餐券 O'Hara,%2,%3,2025/01/02,2025/12/31,10,100,1000,王小明,%4,備註,台北市,3樓,0912,104,02-1,02-2,CS9")
        .arg(batch, first, last, store);
}

// The exact reply to each successful TK_ADD, compared byte for byte.
const QString kAdded = QStringLiteral("VQ35TK_DEL00000000成功新增總公司票券售出記錄");

// The helpers read rows back through tableRows. Each row comes back as one string with its columns
// joined by '|' and NULL shown as <null>.
class Tickets : public MasterDataTest {
protected:
    QStringList ticketNumbers(const QString& batch) {
        // Sorting by RNo rather than TKNo keeps the order exact where text order would differ,
        // since X102 sorts before X98 as text.
        return tableRows(srv, QStringLiteral("SELECT TKNo FROM TK_I WHERE TKBatch = '%1' ORDER BY RNo").arg(batch));
    }
    QStringList appLog() {
        // Each entry is ActionID|LogMsg|Remark. Remark holds the store on a success and is <null>
        // on a refusal.
        return tableRows(srv, QStringLiteral("SELECT ActionID, LogMsg, Remark FROM xxAPLOG ORDER BY RNo"));
    }
    // value(0) is the single count cell, or an empty string if no row came back.
    QString count(const QString& table) { return tableRows(srv, QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0); }
};

// One request gives one TK_H header row with all twenty fields and one TK_I row for each number
// from first to last.
TEST_P(Tickets, ABatchIsAHeaderAndOneRowPerTicket) {
    EXPECT_EQ(srv.request(tkAdd(QStringLiteral("B1"), QStringLiteral("A0001"), QStringLiteral("A0010"))), kAdded);
    QStringList expected;
    // Padding to width 4 with '0' gives the same numbers the server makes: n = 7 gives A0007.
    for (int n = 1; n <= 10; ++n) expected << QStringLiteral("A%1").arg(n, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(ticketNumbers(QStringLiteral("B1")), expected);
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT CSNO, TKBatch, TKType, TKDscp, TKNoB, TKNoE, TKDateS, TKValidDate, TKCount, "
                                            "TKPrice, TKAmt, TKCust, TEL1, TEL2, Mobile, ZIP, ADDR1, ADDR2, StoreID, Remark FROM TK_H")),
              QStringList{QStringLiteral("CS9|B1|T1|餐券 O'Hara|A0001|A0010|2025/01/02 00:00:00|2025/12/31 00:00:00|10|100|1000|王小明|"
                                         "02-1|02-2|0912|104|台北市|3樓|001|備註")});
    // Each ticket row copies batch, type, price, both dates and store from the header. Dates are
    // stored as midnight timestamps, TKDateU is NULL and the remaining columns are empty strings.
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT CSNO, TKBatch, TKType, TKNo, TKPrice, TKDateS, TKDateU, TKDateE, CheckNo, StoreID, "
                                            "DelMark, UStoreID, EStoreID, TKRemark FROM TK_I WHERE TKNo = 'A0003'")),
              QStringList{QStringLiteral("CS9|B1|T1|A0003|100|2025/01/02 00:00:00|<null>|2025/12/31 00:00:00||001||||")});
    EXPECT_EQ(appLog(), QStringList{QStringLiteral("新增票券|成功新增總公司票券售出記錄,批次號:B1|001")});
}

// 0098..0102 keeps four digits through 0100. X98 has no padding, so X100 simply takes three
// digits.
TEST_P(Tickets, NumbersKeepTheWidthOfTheFirstAndGrowPastIt) {
    EXPECT_EQ(srv.request(tkAdd(QStringLiteral("B1"), QStringLiteral("0098"), QStringLiteral("0102"))), kAdded);
    EXPECT_EQ(ticketNumbers(QStringLiteral("B1")),
              (QStringList{QStringLiteral("0098"), QStringLiteral("0099"), QStringLiteral("0100"), QStringLiteral("0101"),
                           QStringLiteral("0102")}));
    EXPECT_EQ(srv.request(tkAdd(QStringLiteral("B2"), QStringLiteral("X98"), QStringLiteral("X102"))), kAdded);
    EXPECT_EQ(ticketNumbers(QStringLiteral("B2")),
              (QStringList{QStringLiteral("X98"), QStringLiteral("X99"), QStringLiteral("X100"), QStringLiteral("X101"),
                           QStringLiteral("X102")}));
    // The prefix is the last number's.
    EXPECT_EQ(srv.request(tkAdd(QStringLiteral("B3"), QStringLiteral("7"), QStringLiteral("Q8"))), kAdded);
    // "7" has no prefix, but "Q8" gives the prefix Q, so both tickets come out as Q7 and Q8.
    EXPECT_EQ(ticketNumbers(QStringLiteral("B3")), (QStringList{QStringLiteral("Q7"), QStringLiteral("Q8")}));
}

// The field count is checked before anything is stored. A duplicate is the same batch for the same
// store.
TEST_P(Tickets, TooFewFieldsAndTheSameBatchTwiceAreRefused) {
    const QString nineteen = QStringLiteral("VQ35TK_ADD00B1,T1,d,A1,A2,2025/01/02,2025/12/31,2,1,2,c,001,r,a,b,m,z,t,u");
    // The reply names the count it found (19) and the count required (20).
    EXPECT_EQ(srv.request(nineteen), QStringLiteral("VQ35TK_ADD06000000資料格式不符,只有19個欄位,應為20欄"));
    EXPECT_EQ(srv.request(tkAdd(QStringLiteral("B1"), QStringLiteral("A0001"), QStringLiteral("A0010"))), kAdded);
    EXPECT_EQ(srv.request(tkAdd(QStringLiteral("B1"), QStringLiteral("A0001"), QStringLiteral("A0010"))),
              QStringLiteral("VQ35TK_ADD06000000總公司銷售記錄已存在,批次號 = B1 售出店別:001"));
    // The same batch number of another store is another batch.
    EXPECT_EQ(srv.request(tkAdd(QStringLiteral("B1"), QStringLiteral("A0001"), QStringLiteral("A0002"), QStringLiteral("002"))), kAdded);
    // Two headers and 10 + 2 ticket rows: the refused requests added nothing.
    EXPECT_EQ(count(QStringLiteral("TK_H")), QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("TK_I")), QStringLiteral("12"));
    // Refusals are logged too, with a <null> Remark because no batch was stored.
    EXPECT_EQ(appLog(), (QStringList{QStringLiteral("新增票券|資料格式不符,只有19個欄位,應為20欄|<null>"),
                                     QStringLiteral("新增票券|成功新增總公司票券售出記錄,批次號:B1|001"),
                                     QStringLiteral("新增票券|總公司銷售記錄已存在,批次號 = B1 售出店別:001|<null>"),
                                     QStringLiteral("新增票券|成功新增總公司票券售出記錄,批次號:B1|002")}));
}

// The four cases are 9999999 tickets, a reversed range, 100001 tickets, and 20-digit numbers past
// qint64. All get the same reply.
TEST_P(Tickets, RangesNoBatchCanHoldAreRefused) {
    struct Case { const char* first; const char* last; };
    const Case cases[] = {{"A0000001", "A9999999"}, {"A0010", "A0001"}, {"1", "100001"}, {"1", "99999999999999999999"}};
    for (const Case& c : cases) {
        const QString first = QString::fromLatin1(c.first), last = QString::fromLatin1(c.last);
        // The reply repeats the first and last numbers exactly as sent.
        EXPECT_EQ(srv.request(tkAdd(QStringLiteral("B1"), first, last)),
                  QStringLiteral("VQ35TK_ADD06000000票券號碼範圍錯誤,起號 = %1 迄號 = %2,每批最多100000張,批次號 = B1 售出店別:001")
                      .arg(first, last));
    }
    EXPECT_EQ(count(QStringLiteral("TK_H")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("TK_I")), QStringLiteral("0"));
    // The largest batch is taken.
    EXPECT_EQ(srv.request(tkAdd(QStringLiteral("B2"), QStringLiteral("1"), QStringLiteral("100000")), 120000), kAdded);
    // All 100000 ticket rows of the largest batch are stored.
    EXPECT_EQ(count(QStringLiteral("TK_I")), QStringLiteral("100000"));
}

// A TK_DEL body is batch,store. Only that store's header and tickets go; the same batch of store
// 002 stays.
TEST_P(Tickets, DeleteRemovesOneStoresBatchOrSaysItIsNotThere) {
    EXPECT_EQ(srv.request(tkAdd(QStringLiteral("B1"), QStringLiteral("A1"), QStringLiteral("A3"))), kAdded);
    EXPECT_EQ(srv.request(tkAdd(QStringLiteral("B1"), QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("002"))), kAdded);
    EXPECT_EQ(srv.request(QStringLiteral("VQ35TK_DEL00B1,001")), QStringLiteral("VQ35TK_DEL00000000成功刪除總公司票券售出記錄"));
    // Only store 002's two ticket rows remain.
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT StoreID, COUNT(*) FROM TK_I GROUP BY StoreID")), QStringList{QStringLiteral("002|2")});
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT StoreID FROM TK_H")), QStringList{QStringLiteral("002")});
    // Deleting again still answers 00000000, but with the not-there text.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35TK_DEL00B1,001")),
              QStringLiteral("VQ35TK_DEL00000000總公司該筆銷售記錄不存在,批次號 = B1 售出店別:001"));
    // A body without a store answers code 06 and no text.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35TK_DEL00B1")), QStringLiteral("VQ35TK_DEL06000000"));
    // mid(2) skips the two entries of the adds.
    EXPECT_EQ(appLog().mid(2), (QStringList{QStringLiteral("刪除票券|成功刪除總公司票券售出記錄,批次號:B1|001"),
                                            QStringLiteral("刪除票券|總公司該筆銷售記錄不存在,批次號 = B1 售出店別:001|<null>")}));
}

QUERY_BACKENDS(Tickets);

// PostgreSQL enforces the column sizes: a ticket number that does not fit fails the batch,
// and nothing of it stays.
class TicketsRejected : public MasterDataTest {};

// With a 39-character prefix, P..P1 through P..P9 are 40 characters and P..P10 on are 41. The
// batch fails partway through its ticket rows, and the zero counts show the header and the earlier
// rows are gone too.
TEST_P(TicketsRejected, AFailingTicketRowLeavesNothingOfTheBatch) {
    const QString prefix(39, u'P');
    EXPECT_EQ(srv.request(tkAdd(QStringLiteral("B1"), prefix + QStringLiteral("1"), prefix + QStringLiteral("12"))),
              QStringLiteral("VQ35TK_ADD06000000新增總公司銷售記錄失敗,批次號 = B1 售出店別:001"));
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT COUNT(*) FROM TK_H")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT COUNT(*) FROM TK_I")), QStringList{QStringLiteral("0")});
    // The only log entry is the failure text; no success was logged first.
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT LogMsg FROM xxAPLOG")),
              QStringList{QStringLiteral("新增總公司銷售記錄失敗,批次號 = B1 售出店別:001")});
}

// Only PostgreSQL enforces the column sizes these cases rely on.
INSTANTIATE_TEST_SUITE_P(Db, TicketsRejected, testing::Values(Backend::Postgres), backendName);

}  // namespace
