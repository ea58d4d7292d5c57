// UPDDAT end to end: sections replace their tables, one transaction each; names and values
// of the file are checked before anything reaches SQL.
#include "masterdata_server.h"

namespace {

// kFile is the file that kRequest names as C:\IN\DATA.TXT, given relative to what the helpers
// treat as drive C.
const QString kFile = QStringLiteral("IN/DATA.TXT");
const QString kRequest = QStringLiteral("VQ35UPDDAT00UPDDATC:\\IN\\DATA.TXT");
const QString kLoaded = QStringLiteral("VQ35UPDDAT00000000成功更新資料庫");
// A failed load answers code 25 with no text.
const QString kFailed = QStringLiteral("VQ35UPDDAT25000000");

// Every line ends in CRLF, the last one included.
QString lines(const QStringList& list) { return list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

class UpdDat : public MasterDataTest {
protected:
    // Both helpers sort, so before-and-after snapshots compare exactly.
    QStringList menuItems() { return tableRows(srv, QStringLiteral("SELECT TypeNo, ItemNo, ItemName, Price1 FROM MENUITEM ORDER BY TypeNo, ItemNo")); }
    QStringList menuTypes() { return tableRows(srv, QStringLiteral("SELECT TypeNo, TypeName FROM MENUTYPE ORDER BY TypeNo")); }
};

// The file has two sections: three MENUTYPE rows and forty MENUITEM rows. Each replaces its own
// table, MENUNOTE is left as it was, and the file is removed after a successful load.
TEST_P(UpdDat, SectionsReplaceTheirTablesAndNothingElse) {
    QStringList file{QStringLiteral("TABLECSV_MENUTYPE"), QStringLiteral("TypeNo,TypeName,Price1Cap,Price2Cap,Price3Cap,Discount,Remark"),
                     QStringLiteral("7,'甜點','份','','',0,''"), QStringLiteral("8,'湯','碗','','',0,''"),
                     QStringLiteral("9,'酒','瓶','杯','',0.5,'進口'"), QStringLiteral("TABLECSV_MENUITEM"),
                     QStringLiteral("TypeNo,ItemNo,ItemName,ItemCode,ItemType,Price1,Price2,Price3,KPtype,OpenCode,ImgFile,Remark")};
    QStringList expected;
    for (int n = 1; n <= 40; ++n) {
        // n % 3 spreads the items over types 7 to 9: n = 1 gives type 8, n = 2 type 9, n = 3 type
        // 7. The price n*10 + 0.5 is 10.5 for n = 1.
        file << QStringLiteral("%1,%2,'品%2','X%2','NM',%3,0,0,'K1','','',''").arg(7 + n % 3).arg(n).arg(n * 10 + 0.5);
        expected << QStringLiteral("%1|%2|品%2|%3").arg(7 + n % 3).arg(n).arg(n * 10 + 0.5);
    }
    // Sorting numerically by TypeNo, then ItemNo, matches ORDER BY on numeric columns; as text,
    // item 10 would come before item 2.
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        const QStringList x = a.split(u'|'), y = b.split(u'|');
        return x[0].toInt() != y[0].toInt() ? x[0].toInt() < y[0].toInt() : x[1].toInt() < y[1].toInt();
    });
    // Taken before the load so it can show that a table with no section is untouched.
    const QStringList notesBefore = tableRows(srv, QStringLiteral("SELECT * FROM MENUNOTE ORDER BY TypeNo, ListNo"));
    writeDriveC(srv, kFile, lines(file));

    EXPECT_EQ(srv.request(kRequest), kLoaded);
    EXPECT_EQ(menuTypes(), (QStringList{QStringLiteral("7|甜點"), QStringLiteral("8|湯"), QStringLiteral("9|酒")}));
    EXPECT_EQ(menuItems(), expected);
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT * FROM MENUNOTE ORDER BY TypeNo, ListNo")), notesBefore);
    // The file is deleted only after a successful load.
    EXPECT_FALSE(existsOnDriveC(srv, kFile));
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT ProgID, ActionID FROM xxAPLOG WHERE ActionID = 'UPDMenu'")),
              QStringList{QStringLiteral("tcpsrv|UPDMenu")});
}

// The cases show several rules. Column names match whatever their case and surrounding spaces.
// #date# becomes a date, and an empty field or NULL stores NULL, while '' stores an empty text.
// 1e2 stores 100, doubled quotes become one, and a CRLF inside quotes stays in the value, so lines
// are split only outside quotes.
TEST_P(UpdDat, ValuesNullsDatesCommasAndLineBreaksInTexts) {
    writeDriveC(srv, kFile,
                lines({QStringLiteral("TABLECSV_PO_H"), QStringLiteral("orderno, SHIPDATE ,Remark,Amt,CustName"),
                       QStringLiteral("'P1',#2005/03/01#,,76.5,'O''Hara, Jr.'"),
                       QStringLiteral("'P2','2025/01/02 18:05:09',NULL,-3,'line 1\r\nline 2, ''quoted'''"),
                       QStringLiteral(" 'P3' , NULL , '' , 1e2 , '  '")}));
    EXPECT_EQ(srv.request(kRequest), kLoaded);
    EXPECT_EQ(tableRows(srv, QStringLiteral("SELECT OrderNo, ShipDate, Remark, Amt, CustName FROM PO_H ORDER BY OrderNo")),
              (QStringList{QStringLiteral("P1|2005/03/01 00:00:00|<null>|76.5|O'Hara, Jr."),
                           QStringLiteral("P2|2025/01/02 18:05:09|<null>|-3|line 1\r\nline 2, 'quoted'"),
                           QStringLiteral("P3|<null>||100|  ")}));
}

TEST_P(UpdDat, AFileThatIsNotThereAnswers25) {
    // A missing file, another drive, a directory and an empty path all answer 25 with the
    // not-found text.
    for (const QString& path : {QStringLiteral("C:\\IN\\NONE.TXT"), QStringLiteral("D:\\IN\\DATA.TXT"), QStringLiteral("C:\\IN"),
                                QString()})
        EXPECT_EQ(srv.request(QStringLiteral("VQ35UPDDAT00UPDDAT") + path), QStringLiteral("VQ35UPDDAT25000000檔案不存在"))
            << path.toStdString();
}

// Each case is written alone. Most put a valid row before the bad one, so an unchanged table shows
// the whole section was rolled back, and the file stays for another try.
TEST_P(UpdDat, AFailingLineLeavesItsTableAsItWasAndKeepsTheFile) {
    const QString header = QStringLiteral("TypeNo,ItemNo,ItemName");
    struct Case { const char* what; QStringList file; };
    const Case cases[] = {
        {"unknown table", {QStringLiteral("TABLECSV_NOSUCH"), header, QStringLiteral("1,1,'a'")}},
        {"unknown column", {QStringLiteral("TABLECSV_MENUITEM"), QStringLiteral("TypeNo,ItemNo,NoSuchColumn"), QStringLiteral("1,1,'a'")}},
        {"column list with SQL", {QStringLiteral("TABLECSV_MENUITEM"), QStringLiteral("TypeNo,ItemNo) VALUES (1,1); DELETE FROM MENUITEM; --"), QStringLiteral("1,1")}},
        {"table name with SQL", {QStringLiteral("TABLECSV_MENUITEM; DELETE FROM MENUTYPE"), header, QStringLiteral("1,1,'a'")}},
        {"unterminated quote", {QStringLiteral("TABLECSV_MENUITEM"), header, QStringLiteral("1,91,'a'"), QStringLiteral("1,92,'open")}},
        {"two literals", {QStringLiteral("TABLECSV_MENUITEM"), header, QStringLiteral("1,91,'a'"), QStringLiteral("1,92,'a' 'b'")}},
        {"more values than columns", {QStringLiteral("TABLECSV_MENUITEM"), header, QStringLiteral("1,91,'a'"), QStringLiteral("1,92,'a' , 'b'")}},
        {"fewer values than columns", {QStringLiteral("TABLECSV_MENUITEM"), header, QStringLiteral("1,91,'a'"), QStringLiteral("1,92")}},
        {"SQL as a value", {QStringLiteral("TABLECSV_MENUITEM"), header, QStringLiteral("1,91,'a'"), QStringLiteral("1,92,0); DELETE FROM MENUITEM; --")}},
        {"function call as a value", {QStringLiteral("TABLECSV_MENUITEM"), header, QStringLiteral("1,91,lower('A')")}},
        {"rejected by the database", {QStringLiteral("TABLECSV_MENUITEM"), header, QStringLiteral("1,91,'a'"), QStringLiteral("1,91,'same key'")}},
        {"end of file after the column line", {QStringLiteral("TABLECSV_MENUITEM"), header}},
        {"next section right after the column line", {QStringLiteral("TABLECSV_MENUITEM"), header, QStringLiteral("TABLECSV_MENUTYPE"), QStringLiteral("TypeNo"), QStringLiteral("5")}},
        {"row before any section", {QStringLiteral("1,91,'a'"), QStringLiteral("TABLECSV_MENUITEM"), header, QStringLiteral("1,92,'b'")}},
    };
    // Every case fails, so one snapshot taken before the loop serves them all.
    const QStringList itemsBefore = menuItems();
    const QStringList typesBefore = menuTypes();
    for (const Case& c : cases) {
        writeDriveC(srv, kFile, lines(c.file));
        EXPECT_EQ(srv.request(kRequest), kFailed) << c.what;
        EXPECT_EQ(menuItems(), itemsBefore) << c.what;
        EXPECT_EQ(menuTypes(), typesBefore) << c.what;
        EXPECT_TRUE(existsOnDriveC(srv, kFile)) << c.what;
    }
    const QString errors = srv.home.readText(QStringLiteral("tcpsrv.ERR"));
    EXPECT_TRUE(errors.contains(QStringLiteral("fmTCPSrv_MsgUPDDAT"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("C:\\IN\\DATA.TXT, line 4: a quoted value is not closed"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("line 1: no such table: NOSUCH"))) << errors.toStdString();
}

// MENUTYPE is committed before MENUITEM fails on the bare word oops. Only the failing section is
// rolled back.
TEST_P(UpdDat, SectionsBeforeAFailingOneStayLoaded) {
    writeDriveC(srv, kFile,
                lines({QStringLiteral("TABLECSV_MENUTYPE"), QStringLiteral("TypeNo,TypeName"), QStringLiteral("5,'新'"),
                       QStringLiteral("TABLECSV_MENUITEM"), QStringLiteral("TypeNo,ItemNo,ItemName"), QStringLiteral("5,1,'a'"),
                       QStringLiteral("5,2,oops")}));
    const QStringList itemsBefore = menuItems();
    EXPECT_EQ(srv.request(kRequest), kFailed);
    EXPECT_EQ(menuTypes(), QStringList{QStringLiteral("5|新")});
    EXPECT_EQ(menuItems(), itemsBefore);
    EXPECT_TRUE(existsOnDriveC(srv, kFile));
}

// A blank line is skipped. A section line with no column line at the end of the file changes
// nothing and does not fail the load.
TEST_P(UpdDat, ASectionLineAtTheEndOfTheFileLeavesItsTableAlone) {
    writeDriveC(srv, kFile,
                lines({QStringLiteral("TABLECSV_MENUTYPE"), QStringLiteral("TypeNo,TypeName"), QStringLiteral("5,'新'"),
                       QString(), QStringLiteral("TABLECSV_MENUITEM")}));
    const QStringList itemsBefore = menuItems();
    EXPECT_EQ(srv.request(kRequest), kLoaded);
    EXPECT_EQ(menuTypes(), QStringList{QStringLiteral("5|新")});
    EXPECT_EQ(menuItems(), itemsBefore);
    EXPECT_FALSE(existsOnDriveC(srv, kFile));
}

QUERY_BACKENDS(UpdDat);

}  // namespace
