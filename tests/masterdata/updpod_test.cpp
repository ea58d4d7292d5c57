// UPDPOD end to end: a store's purchase order stored in PO_H and PO_I, replaced on resend.
#include <QDate>
#include "masterdata_server.h"

namespace {

// The body is store, date and sequence separated by tabs, then ';'-separated items of nine tab
// fields: type number, type name, item name, quantity, price caption, price, KP type, item type
// and item code. The empty item between ";;" is skipped. The second item has quantity "2x" and
// price "abc".
const QString kOrder = QStringLiteral("VQ35UPDPOD00012\t2005/03/01\t03;"
                                      "1\t熱炒\tO'Hara\t3\t例\t25.5\tK1\tNM\tA001;;"
                                      "2\t湯品\t酸辣湯\t2x\t小\tabc\tK2\tNM\tB001;");

class UpdPod : public MasterDataTest {
protected:
    // One string per PO_H row with the columns joined by '|'.
    QStringList headers() {
        return tableRows(srv, QStringLiteral("SELECT SourceID, OrderType, OrderNo, OrderDate, AreaCode, CustName, PayType, ShipDate, "
                                             "ShipTime, Discount, MiscAmt, Amt, PayedAmt, Status, POSID, UserID, StoreID FROM PO_H"));
    }
    QStringList items() {
        return tableRows(srv, QStringLiteral("SELECT SourceID, OrderType, OrderNo, OrderDate, ShipDate, PayType, ListNo, TypeNo, TypeName, "
                                             "ItemName, Price, PriceType, PriceCap, Qty, Amt, KPType, ItemType, ItemCode, DelMark, "
                                             "POSID, StoreID FROM PO_I ORDER BY ListNo"));
    }
    // OrderDate is the day of upload at midnight, so the expected rows are built from the current
    // date.
    QString today() const { return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 00:00:00"); }
};

TEST_P(UpdPod, HeaderAndItemsWithEveryColumn) {
    // The reply counts the stored items: 00000002.
    EXPECT_EQ(srv.request(kOrder), QStringLiteral("VQ35UPDPOD00000002訂單上傳完成"));
    // The order number is yyMMdd + S + store + sequence: 2005/03/01, 012 and 03 give 050301S01203.
    // PayType is SO, POSID is the client address and the sales amounts are 0.
    EXPECT_EQ(headers(), QStringList{QStringLiteral("012|1|050301S01203|%1|||SO|2005/03/01 00:00:00|||0|0|0||127.0.0.1||012")
                                         .arg(today())});
    // The empty line uses no list number; text in a numeric field reads as its leading number.
    EXPECT_EQ(items(), (QStringList{QStringLiteral("012|1|050301S01203|%1|2005/03/01 00:00:00|SO|1|1|熱炒|O'Hara|25.5||例|3|76.5|K1|NM|A001||127.0.0.1|012")
                                        .arg(today()),
                                    QStringLiteral("012|1|050301S01203|%1|2005/03/01 00:00:00|SO|2|2|湯品|酸辣湯|0||小|2|0|K2|NM|B001||127.0.0.1|012")
                                        .arg(today())}));
    // FileDate is set, though its value depends on the clock.
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT COUNT(*) FROM PO_H WHERE FileDate IS NOT NULL")), QStringList{QStringLiteral("1")});
}

// The same store, date and sequence give the same order number, so the second upload replaces both
// header and items; its reply counts one item.
TEST_P(UpdPod, SendingTheSameOrderAgainReplacesIt) {
    EXPECT_EQ(srv.request(kOrder), QStringLiteral("VQ35UPDPOD00000002訂單上傳完成"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35UPDPOD00012\t2005/03/01\t03;9\t飲料\t烏龍茶\t1\t杯\t60\tB1\tNM\tC001")),
              QStringLiteral("VQ35UPDPOD00000001訂單上傳完成"));
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT OrderNo FROM PO_H")), QStringList{QStringLiteral("050301S01203")});
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT ListNo, ItemName, Amt FROM PO_I")), QStringList{QStringLiteral("1|烏龍茶|60")});
    // Another sequence is another order.
    EXPECT_EQ(srv.request(QStringLiteral("VQ35UPDPOD00012\t2005/03/01\t04")), QStringLiteral("VQ35UPDPOD00000000訂單上傳完成"));
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT OrderNo FROM PO_H ORDER BY OrderNo")),
              (QStringList{QStringLiteral("050301S01203"), QStringLiteral("050301S01204")}));
}

TEST_P(UpdPod, UnreadableRequestsStoreNothing) {
    // The three bodies lack the sequence, have a date that cannot be read, or give an item with
    // four of its nine fields. Each answers 29 with no text, and nothing is stored.
    for (const QString& body : {QStringLiteral("012\t2005/03/01"), QStringLiteral("012\tnot a date\t03"),
                                QStringLiteral("012\t2005/03/01\t03;1\t熱炒\t宮保雞丁\t1")}) {
        EXPECT_EQ(srv.request(QStringLiteral("VQ35UPDPOD00") + body), QStringLiteral("VQ35UPDPOD29000000")) << body.toStdString();
    }
    EXPECT_TRUE(headers().isEmpty());
    EXPECT_TRUE(items().isEmpty());
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("fmTCPSrv_MsgWriteOrderP")));
}

QUERY_BACKENDS(UpdPod);

// PostgreSQL enforces the column sizes: an item that cannot be stored fails the upload and
// leaves the earlier upload of the same order as it was.
class UpdPodRejected : public MasterDataTest {};

// The second upload's first item fits, but its 300-character item name does not. The unchanged
// RNo, ListNo and ItemName rows show the earlier items are still the original rows.
TEST_P(UpdPodRejected, AFailingItemKeepsTheEarlierUpload) {
    EXPECT_EQ(srv.request(kOrder), QStringLiteral("VQ35UPDPOD00000002訂單上傳完成"));
    const QStringList before = tableRows(srv, QStringLiteral("SELECT RNo, ListNo, ItemName FROM PO_I ORDER BY RNo"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35UPDPOD00012\t2005/03/01\t03;1\t熱炒\t宮保雞丁\t1\t例\t1\tK1\tNM\tA001;"
                                         "1\t熱炒\t%1\t1\t例\t1\tK1\tNM\tA001").arg(QString(300, u'x'))),
              QStringLiteral("VQ35UPDPOD29000000無法新增訂單明細"));
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT RNo, ListNo, ItemName FROM PO_I ORDER BY RNo")), before);
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT COUNT(*) FROM PO_H")), QStringList{QStringLiteral("1")});
}

// A header that cannot be stored fails the whole upload before any item, and the error file names
// ADD_PO_H.
TEST_P(UpdPodRejected, AFailingHeaderStoresNothing) {
    const QString store(30, u'9');  // longer than the store columns
    EXPECT_EQ(srv.request(QStringLiteral("VQ35UPDPOD00%1\t2005/03/01\t03;1\t熱炒\t宮保雞丁\t1\t例\t1\tK1\tNM\tA001").arg(store)),
              QStringLiteral("VQ35UPDPOD29000000無法新增訂單主檔"));
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT COUNT(*) FROM PO_H")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT COUNT(*) FROM PO_I")), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("ADD_PO_H")));
}

// Like TicketsRejected, this suite runs on PostgreSQL alone.
INSTANTIATE_TEST_SUITE_P(Db, UpdPodRejected, testing::Values(Backend::Postgres), backendName);

}  // namespace
