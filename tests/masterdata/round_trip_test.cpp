// A menu exported from one database kind and loaded into the other gives the same tables:
// DDMENU of the receiving side writes the same bytes again.
#include <QDir>
#include <QFile>
#include "masterdata_server.h"

namespace {

void startServer(QueryServer& srv, Backend backend, const QString& name) {
    QString error;
    ASSERT_TRUE(srv.prepare(backend, name, &error)) << error.toStdString();
    mapDriveC(srv);
    ASSERT_TRUE(srv.launch(&error)) << error.toStdString();
}

QByteArray exportMenu(QueryServer& srv) {
    QFile::remove(driveC(srv) + QStringLiteral("/EXPORT/DDMENU.txt"));
    EXPECT_EQ(srv.request(QStringLiteral("VQ35DDMENU00DDMENUC:\\EXPORT,N,F")), QStringLiteral("VQ35DDMENU00000000C:\\EXPORT\\DDMENU.txt"));
    return readDriveC(srv, QStringLiteral("EXPORT/DDMENU.txt"));
}

void importMenu(QueryServer& srv, const QByteArray& bytes) {
    QDir().mkpath(driveC(srv) + QStringLiteral("/IN"));
    QFile file(driveC(srv) + QStringLiteral("/IN/DDMENU.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    EXPECT_EQ(srv.request(QStringLiteral("VQ35UPDDAT00UPDDATC:\\IN\\DDMENU.txt")), QStringLiteral("VQ35UPDDAT00000000成功更新資料庫"));
}

// Values that a careless file format would lose: quotes, commas, line breaks, nulls, decimals.
void awkwardValues(QueryServer& srv) {
    srv.exec(QStringLiteral("UPDATE MENUITEM SET ItemName = 'Chef''s 炒飯, 大', Remark = NULL, Price2 = 12.75 "
                            "WHERE TypeNo = 1 AND ItemNo = 1"));
    srv.exec(QStringLiteral("UPDATE MENUITEM SET ItemName = 'two' || %1 || %2 || 'lines', ImgFile = 'C:\\IMG\\a,b.jpg' "
                            "WHERE TypeNo = 1 AND ItemNo = 2").arg(srv.chr(13), srv.chr(10)));
    srv.exec(QStringLiteral("UPDATE MATUSAGE SET UQty1 = 0.05, ItemName = 'O''Hara' WHERE MatName = '雞肉'"));
    srv.exec(QStringLiteral("UPDATE xxPARAM SET Remark = 'a,b,''c''' WHERE ParamID = 'StoreID'"));
}

TEST(MenuRoundTrip, SqliteToPostgresAndBackGivesIdenticalTables) {
    REQUIRE_PG(pgEnv());
    QueryServer sqlite, postgres;
    startServer(sqlite, Backend::Sqlite, QStringLiteral("rt_sqlite"));
    startServer(postgres, Backend::Postgres, QStringLiteral("rt_pg"));
    if (HasFatalFailure()) return;

    awkwardValues(sqlite);
    const QByteArray fromSqlite = exportMenu(sqlite);
    ASSERT_FALSE(fromSqlite.isEmpty());
    // The receiving side holds other data first; each section replaces its table.
    postgres.exec(QStringLiteral("DELETE FROM MENUNOTE"));
    postgres.exec(QStringLiteral("INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName) VALUES (9, 9, 'stale')"));
    importMenu(postgres, fromSqlite);
    EXPECT_EQ(exportMenu(postgres), fromSqlite);

    // And back: PostgreSQL's export loaded into a changed SQLite database restores it.
    const QByteArray fromPostgres = exportMenu(postgres);
    sqlite.exec(QStringLiteral("DELETE FROM MENUITEM WHERE TypeNo = 1"));
    sqlite.exec(QStringLiteral("UPDATE TBLAREA SET AreaName = 'changed'"));
    importMenu(sqlite, fromPostgres);
    EXPECT_EQ(exportMenu(sqlite), fromSqlite);
    EXPECT_EQ(tableRows(sqlite, QStringLiteral("SELECT ItemName FROM MENUITEM WHERE TypeNo = 1 AND ItemNo = 2")),
              QStringList{QStringLiteral("two\r\nlines")});
}

}  // namespace
