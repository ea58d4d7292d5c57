// The master-data requests through ODBC (psqlODBC to the test PostgreSQL server): the same
// export file, the same import, the same purchase order and ticket rows.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include "masterdata_server.h"

namespace {

// Runs only with PostgreSQL and an ODBC driver configured. The database name carries the process
// id so concurrent runs do not share it, and it is rebuilt from the demo scripts.
TEST(MasterDataOdbc, ExportImportAndRecordsThroughOdbc) {
    const PgEnv pg = pgEnv();
    REQUIRE_PG(pg);
    if (pg.odbcDriver.isEmpty()) GTEST_SKIP() << "no ODBC driver configured (TCPSRV_TEST_ODBC_DRIVER)";
    const QString name = QStringLiteral("tmd%1_odbc").arg(QCoreApplication::applicationPid());
    QString error;
    ASSERT_TRUE(pg.recreateDatabase(name, pgDemoScripts(), &error)) << error.toStdString();

    TempHome home;
    const QString c = home.file(QStringLiteral("c"));
    QDir().mkpath(c + QStringLiteral("/IN"));
    // GCNT holds the ODBC connection string, so the server reaches PostgreSQL through the driver.
    home.setIni(QStringLiteral("PARAM"), QStringLiteral("GCNT"), pg.odbcString(name));
    home.setIni(QStringLiteral("PATHMAP"), QStringLiteral("C:"), c);
    {
        ServerProcess server(home);
        ASSERT_TRUE(server.start()) << server.errorOutput().toStdString();
        WireClient client;
        ASSERT_TRUE(client.connectTo(server.port()));
        client.login();

        EXPECT_EQ(client.request(QStringLiteral("VQ35DDMENU00DDMENUC:\\EXPORT,Y,F")),
                  QStringLiteral("VQ35DDMENU00000000C:\\EXPORT\\DDMENU_001.txt"));
        QFile exported(c + QStringLiteral("/EXPORT/DDMENU_001.txt"));
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        // The full export through ODBC must equal the fixture written by the SQLite run.
        EXPECT_EQ(exported.readAll(), fixtureBytes(QStringLiteral("ddmenu_full.txt")));

        // The file with other values loads through ODBC and exports the same again.
        QFile values(c + QStringLiteral("/IN/VALUES.TXT"));
        ASSERT_TRUE(values.open(QIODevice::WriteOnly));
        values.write(fixtureBytes(QStringLiteral("ddmenu_values.txt")));
        values.close();
        EXPECT_EQ(client.request(QStringLiteral("VQ35UPDDAT00UPDDATC:\\IN\\VALUES.TXT")), QStringLiteral("VQ35UPDDAT00000000成功更新資料庫"));
        // The old export is removed so the next file comes from the new data.
        QFile::remove(exported.fileName());
        EXPECT_EQ(client.request(QStringLiteral("VQ35DDMENU00DDMENUC:\\EXPORT,Y")),
                  QStringLiteral("VQ35DDMENU00000000C:\\EXPORT\\DDMENU_001.txt"));
        // Reopened so the next read gets the new file from its start.
        exported.close();
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        // The MENUNOTE section of the file is absent, so that table kept its demo rows.
        QByteArray expected = fixtureBytes(QStringLiteral("ddmenu_values.txt"));
        const QByteArray menu = fixtureBytes(QStringLiteral("ddmenu_menu.txt"));
        const qsizetype notes = menu.indexOf("TABLECSV_MENUNOTE");
        const qsizetype notesEnd = menu.indexOf("TABLECSV_MATLIST");
        // The expected bytes are the values fixture with the MENUNOTE section of the menu fixture
        // put back before the MATLIST section.
        expected.insert(expected.indexOf("TABLECSV_MATLIST"), menu.mid(notes, notesEnd - notes));
        EXPECT_EQ(exported.readAll(), expected);

        // Uploads one order line of 3 at 25.5, stored as amount 76.50 with the quote in O'Hara
        // kept.
        EXPECT_EQ(client.request(QStringLiteral("VQ35UPDPOD00012\t2005/03/01\t03;1\t熱炒\tO'Hara\t3\t例\t25.5\tK1\tNM\tA001")),
                  QStringLiteral("VQ35UPDPOD00000001訂單上傳完成"));
        // The numbers X98 to X102 make five ticket rows, checked by the query after the block.
        EXPECT_EQ(client.request(QStringLiteral("VQ35TK_ADD00B1,T1,d,X98,X102,2025/01/02,2025/12/31,5,100,500,c,001,r,a,b,m,z,t,u,CS")),
                  QStringLiteral("VQ35TK_DEL00000000成功新增總公司票券售出記錄"));
        EXPECT_TRUE(client.request(QStringLiteral("VQ35DLMENU00")).endsWith(QStringLiteral(";RECORD_11")));
    }
    EXPECT_EQ(pg.psql(name, QStringLiteral("SELECT ItemName, Amt FROM PO_I")).trimmed(), QStringLiteral("O'Hara|76.50"));
    EXPECT_EQ(pg.psql(name, QStringLiteral("SELECT string_agg(TKNo, ',' ORDER BY RNo) FROM TK_I")).trimmed(),
              QStringLiteral("X98,X99,X100,X101,X102"));
    // FORCE drops the database even if a connection is still open.
    pg.psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
}

}  // namespace
