// DLMENU end to end: the menu stream with and without the class filter.
#include "masterdata_server.h"

namespace {

// Reply header with code 00000000, then the tab-separated title row ended by ";".
const QString kHeaderAndTitle =
    QStringLiteral("VQ35DLMenu00000000類別號\t類別名稱\t排序號\t產品名稱\t價別\t單價\t部門\t菜式別\t代碼;");

// The eleven demo items, one ";"-ended line each, then RECORD_11 for the count.
const QString kAllItems = QStringLiteral(
    "1\t熱炒\t1\t宮保雞丁\t例\t180\tK1\tNM\tA001;1\t熱炒\t2\t三杯中卷\t例\t220\tK1\tNM\tA002;"
    "1\t熱炒\t3\t炒青菜\t例\t120\tK1\tNM\tA003;1\t熱炒\t4\t麻婆豆腐\t例\t150\tK1\tNM\tA004;"
    "2\t湯品\t1\t酸辣湯\t小\t80\tK2\tNM\tB001;2\t湯品\t2\t玉米濃湯\t小\t70\tK2\tNM\tB002;"
    "3\t飲料\t1\t烏龍茶\t杯\t60\tB1\tNM\tC001;3\t飲料\t2\t柳橙汁\t杯\t80\tB1\tNM\tC002;"
    "3\t飲料\t3\t台灣啤酒\t杯\t90\tB1\tNS\tC003;4\t主食\t1\t白飯\t份\t15\tK1\tNS\tD001;"
    "4\t主食\t2\t蛋炒飯\t份\t90\tK1\tNM\tD002;RECORD_11");

class DlMenu : public MasterDataTest {};

TEST_P(DlMenu, EveryItemOfEveryCategory) {
    EXPECT_EQ(srv.request(QStringLiteral("VQ35DLMENU00")), kHeaderAndTitle + kAllItems);
}

// srv.chr(9) puts a tab into the name. In the stream ";" and the tab become spaces ("a;b<tab>c"
// turns into "a b c"), a null price becomes 0, and 12.5 stays as it is. Deleting the first three
// categories leaves two items, hence RECORD_2.
TEST_P(DlMenu, NullPricesAndDelimitersInValues) {
    srv.exec(QStringLiteral("UPDATE MENUITEM SET Price1 = NULL, ItemName = 'a;b' || %1 || 'c' WHERE TypeNo = 4 AND ItemNo = 1")
                 .arg(srv.chr(9)));
    srv.exec(QStringLiteral("UPDATE MENUITEM SET Price1 = 12.5 WHERE TypeNo = 4 AND ItemNo = 2"));
    srv.exec(QStringLiteral("DELETE FROM MENUITEM WHERE TypeNo < 4"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35DLMENU00")),
              kHeaderAndTitle + QStringLiteral("4\t主食\t1\ta b c\t份\t0\tK1\tNS\tD001;4\t主食\t2\t蛋炒飯\t份\t12.5\tK1\tNM\tD002;RECORD_2"));
}

// With no categories the reply is code 28 with a message, and no header is sent.
TEST_P(DlMenu, NoCategoriesAnswers28) {
    srv.exec(QStringLiteral("DELETE FROM MENUTYPE"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35DLMENU00")), QStringLiteral("VQ35DLMENU28000000未設定產品類別檔"));
}

// Header and title are already sent when the item query fails, so the stream ends with the bare
// failure reply, and the error log names the handler.
TEST_P(DlMenu, AFailureAfterTheHeaderEndsThePartialStreamWithTheFailureReply) {
    srv.exec(QStringLiteral("DROP TABLE MENUITEM"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35DLMENU00")), kHeaderAndTitle + QStringLiteral("VQ35DLMENU28000000"));
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("fmTCPSrv_MsgDownLoadMenu")));
}

QUERY_BACKENDS(DlMenu);

// The per-user setting LoadKPType limits the stream to the listed classes.
class DlMenuFiltered : public MasterDataTest {
protected:
    // The base class maps drive C: first; settings.ini is then written before the server starts.
    void beforeLaunch() override {
        MasterDataTest::beforeLaunch();
        srv.home.writeFile(QStringLiteral("settings.ini"), QStringLiteral("[HUBSET/tcpsrv]\nLoadKPType=%1\n").arg(classes()).toUtf8());
    }
    // Virtual so a subclass can change the class list written into the setting.
    virtual QString classes() const { return QStringLiteral("K2,B1"); }
};

// Only the K2 and B1 items come out, in their usual order, five in all.
TEST_P(DlMenuFiltered, OnlyItemsOfTheConfiguredClasses) {
    EXPECT_EQ(srv.request(QStringLiteral("VQ35DLMENU00")),
              kHeaderAndTitle + QStringLiteral("2\t湯品\t1\t酸辣湯\t小\t80\tK2\tNM\tB001;2\t湯品\t2\t玉米濃湯\t小\t70\tK2\tNM\tB002;"
                                               "3\t飲料\t1\t烏龍茶\t杯\t60\tB1\tNM\tC001;3\t飲料\t2\t柳橙汁\t杯\t80\tB1\tNM\tC002;"
                                               "3\t飲料\t3\t台灣啤酒\t杯\t90\tB1\tNS\tC003;RECORD_5"));
}

QUERY_BACKENDS(DlMenuFiltered);

// A class list is only ever a list of values: a quote in it matches nothing.
class DlMenuQuotedClass : public DlMenuFiltered {
protected:
    // A class value holding quotes and an OR clause; the stream must list no item.
    QString classes() const override { return QStringLiteral("K1' OR 'a'='a"); }
};

TEST_P(DlMenuQuotedClass, MatchesNoItem) {
    EXPECT_EQ(srv.request(QStringLiteral("VQ35DLMENU00")), kHeaderAndTitle + QStringLiteral("RECORD_0"));
}

QUERY_BACKENDS(DlMenuQuotedClass);

// In debug log mode every item line and the count are copied to TZRTCP.LOG.
TEST(DlMenuDebug, ItemLinesAreCopiedToTheDebugLog) {
    // A server of its own, started with --debug, because the log mode is a start option.
    TempHome home;
    ServerProcess server(home);
    ASSERT_TRUE(server.start({QStringLiteral("--debug")})) << server.errorOutput().toStdString();
    WireClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    client.login();
    EXPECT_EQ(client.request(QStringLiteral("VQ35DLMENU00")), kHeaderAndTitle + kAllItems);
    const QString log = home.readText(QStringLiteral("TZRTCP.LOG"));
    // Each logged stream line begins with " => " and ends with CRLF.
    EXPECT_TRUE(log.contains(QStringLiteral(" => 1\t熱炒\t1\t宮保雞丁\t例\t180\tK1\tNM\tA001\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(" => RECORD_11\r\n"))) << log.toStdString();
    // Twelve line ends: the eleven items and the count line.
    EXPECT_EQ(log.count(QStringLiteral("\r\n")), 12);
}

}  // namespace
