// DDMENU end to end: the export file byte for byte, the same from SQLite and PostgreSQL.
#include <QDir>
#include <QFile>
#include "masterdata_server.h"

namespace {

// Each test runs once per backend, read by GetParam, with drive C: mapped before launch.
class DdMenu : public MasterDataTest {
protected:
    // Prefixes the arguments with the request header and command name.
    QString ddmenu(const QString& arguments) { return srv.request(QStringLiteral("VQ35DDMENU00DDMENU") + arguments); }
    // Rewrites a fixture from the file of a run (TCPSRV_WRITE_FIXTURES=1), for reviewing changes.
    void maybeWriteFixture(const QString& name, const QByteArray& bytes) {
        // Rewrites only from the SQLite run, so PostgreSQL runs are still compared with the SQLite
        // output.
        if (qEnvironmentVariableIsEmpty("TCPSRV_WRITE_FIXTURES") || GetParam() != Backend::Sqlite) return;
        QFile file(QStringLiteral(TCPSRV_SOURCE_DIR "/tests/masterdata/fixtures/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void expectFile(const QString& relative, const QString& fixture) {
        const QByteArray bytes = readDriveC(srv, relative);
        maybeWriteFixture(fixture, bytes);
        // On a mismatch the file is printed decoded from Big5 so the difference can be read.
        EXPECT_EQ(bytes, fixtureBytes(fixture)) << fromBig5(bytes).toStdString();
    }
};

TEST_P(DdMenu, MenuSectionsOfTheDemoData) {
    // Folder and flag N give a file named DDMENU.txt in that folder.
    EXPECT_EQ(ddmenu(QStringLiteral("C:\\EXPORT,N")), QStringLiteral("VQ35DDMENU00000000C:\\EXPORT\\DDMENU.txt"));
    expectFile(QStringLiteral("EXPORT/DDMENU.txt"), QStringLiteral("ddmenu_menu.txt"));
}

TEST_P(DdMenu, FullExportWithTheStoreCodeBeginsWithTheAreas) {
    // Spaces around each argument and a trailing backslash are dropped, and lowercase y and f are
    // accepted; Y adds the store code, as in DDMENU_001.txt, and F makes the file begin with the
    // TBLAREA section.
    EXPECT_EQ(ddmenu(QStringLiteral(" C:\\EXPORT\\ , y , f ")), QStringLiteral("VQ35DDMENU00000000C:\\EXPORT\\DDMENU_001.txt"));
    const QByteArray bytes = readDriveC(srv, QStringLiteral("EXPORT/DDMENU_001.txt"));
    EXPECT_TRUE(bytes.startsWith("TABLECSV_TBLAREA\r\nAreaNo,AreaName,Remark\r\n1,"));
    expectFile(QStringLiteral("EXPORT/DDMENU_001.txt"), QStringLiteral("ddmenu_full.txt"));
}

// Text values are quoted with inner quotes doubled and outer spaces trimmed, and commas stay
// inside the quotes. A null text becomes '', a null number 0 (Price2 here), and decimals such as
// 99.5 and 0.25 keep no trailing zeros. An empty MENUNOTE gives no section at all.
TEST_P(DdMenu, ValuesAreWrittenByColumnKind) {
    srv.exec(QStringLiteral("UPDATE MENUITEM SET ItemName = '  Chef''s 炒飯, 大 ', Remark = NULL, Price2 = NULL, "
                            "ItemCode = 'A,001' WHERE TypeNo = 1 AND ItemNo = 1"));
    srv.exec(QStringLiteral("UPDATE MENUITEM SET Price1 = 99.5, Price3 = 0.25 WHERE TypeNo = 1 AND ItemNo = 2"));
    srv.exec(QStringLiteral("UPDATE MATUSAGE SET UQty1 = NULL, MatName = 'O''Hara' WHERE MatName = '雞肉'"));
    srv.exec(QStringLiteral("UPDATE xxCODETYPE SET CodeLen = NULL, CodeDscp = NULL WHERE CodeType = 'KPTYPE'"));
    srv.exec(QStringLiteral("DELETE FROM MENUNOTE"));
    EXPECT_EQ(ddmenu(QStringLiteral("C:\\EXPORT,Y")), QStringLiteral("VQ35DDMENU00000000C:\\EXPORT\\DDMENU_001.txt"));
    const QString text = fromBig5(readDriveC(srv, QStringLiteral("EXPORT/DDMENU_001.txt")));
    EXPECT_TRUE(text.contains(QStringLiteral("1,1,'Chef''s 炒飯, 大','A,001','NM',180,0,340,'K1','','',''\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("1,2,'三杯中卷','A002','NM',99.5,300,0.25,")));
    EXPECT_FALSE(text.contains(QStringLiteral("MENUNOTE")));
    expectFile(QStringLiteral("EXPORT/DDMENU_001.txt"), QStringLiteral("ddmenu_values.txt"));
}

TEST_P(DdMenu, AnOldFileIsReplaced) {
    // The old text is shorter than the export, so a byte-for-byte match shows the file was
    // replaced, not overwritten in place.
    writeDriveC(srv, QStringLiteral("EXPORT/DDMENU.txt"), QStringLiteral("old contents that must go\r\n"));
    EXPECT_EQ(ddmenu(QStringLiteral("C:\\EXPORT,N")), QStringLiteral("VQ35DDMENU00000000C:\\EXPORT\\DDMENU.txt"));
    expectFile(QStringLiteral("EXPORT/DDMENU.txt"), QStringLiteral("ddmenu_menu.txt"));
}

// With TBLAREA empty the full export fails with code 24 and a message, the earlier DDMENU.txt is
// deleted and the EXPORT folder is left empty, and the error log names the handler.
TEST_P(DdMenu, FullExportWithoutAreasFailsAndLeavesNoFile) {
    srv.exec(QStringLiteral("DELETE FROM TBLAREA"));
    writeDriveC(srv, QStringLiteral("EXPORT/DDMENU.txt"), QStringLiteral("old\r\n"));
    EXPECT_EQ(ddmenu(QStringLiteral("C:\\EXPORT,N,F")), QStringLiteral("VQ35DDMENU24000000無法產生DDMENU檔"));
    EXPECT_FALSE(existsOnDriveC(srv, QStringLiteral("EXPORT/DDMENU.txt")));
    EXPECT_TRUE(QDir(driveC(srv) + QStringLiteral("/EXPORT")).isEmpty());
    EXPECT_TRUE(srv.home.readText(QStringLiteral("tcpsrv.ERR")).contains(QStringLiteral("fmTCPSrv_GenDDMenu")));
    // The menu sections alone still go out.
    EXPECT_EQ(ddmenu(QStringLiteral("C:\\EXPORT,N")), QStringLiteral("VQ35DDMENU00000000C:\\EXPORT\\DDMENU.txt"));
}

// Covers a missing flag, no arguments at all, a folder two levels deep, an unmapped drive, a path
// leaving its drive, and an empty folder.
TEST_P(DdMenu, BadArgumentsAndFolders) {
    struct Case { QString arguments, reply; };
    const Case cases[] = {
        {QStringLiteral("C:\\EXPORT"), QStringLiteral("VQ35DDMENU24000000參數錯誤")},
        {QString(), QStringLiteral("VQ35DDMENU24000000參數錯誤")},
        // One level is created, not two.
        {QStringLiteral("C:\\NEW\\SUB,N"), QStringLiteral("VQ35DDMENU24000000無法建立C:\\NEW\\SUB")},
        // A drive without a mapping, and a path that climbs out of its drive, cannot be made.
        {QStringLiteral("D:\\EXPORT,N"), QStringLiteral("VQ35DDMENU24000000無法建立D:\\EXPORT")},
        {QStringLiteral("C:\\..\\..\\tmp,N"), QStringLiteral("VQ35DDMENU24000000無法建立C:\\..\\..\\tmp")},
        {QStringLiteral(",N"), QStringLiteral("VQ35DDMENU24000000無法建立")},
    };
    for (const Case& c : cases) EXPECT_EQ(ddmenu(c.arguments), c.reply) << c.arguments.toStdString();
    // Nothing under NEW is left behind by the failed two-level case.
    EXPECT_FALSE(existsOnDriveC(srv, QStringLiteral("NEW")));
}

QUERY_BACKENDS(DdMenu);

}  // namespace
