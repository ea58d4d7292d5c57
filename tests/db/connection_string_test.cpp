/*
 * Tests the helpers that read connection strings: parsing keys and quoted values, masking
 * passwords, choosing a backend and rewriting OLE DB keys for ODBC, the database-kind table, and a
 * connect that fails. The table-driven tests loop over their cases and stream each input after
 * every check, so a failure names the row that broke.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include "db/backend_route.h"
#include "db/connection.h"
#include "db/connection_string.h"
#include "db/db_kind.h"

using namespace tcpsrv;

// Keys match in any case, and spaces around a key or its "=" are dropped. A value in single or
// double quotes, or in braces, keeps its semicolons. Inside braces a doubled "}}" reads as one
// "}", so {p;w}}d} gives p;w}d.
TEST(ConnectionString, ReadsKeysInAnyCaseAndUnwrapsQuotedOrBracedValues) {
    const ConnectionString cs(QStringLiteral(
        "provider=SQLOLEDB; data source = 'srv;1' ;Initial Catalog=\"VQ SQL\";PASSWORD={p;w}}d};User ID=sa"));
    EXPECT_EQ(cs.provider(), QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(cs.value("Data Source"), QStringLiteral("srv;1"));
    EXPECT_EQ(cs.value("initial catalog"), QStringLiteral("VQ SQL"));
    EXPECT_EQ(cs.value("Password"), QStringLiteral("p;w}d"));
    EXPECT_EQ(cs.value("User ID"), QStringLiteral("sa"));
    // has() is false for a key the string never names.
    EXPECT_FALSE(cs.has(QStringLiteral("Port")));
}

// Every key spelled Password or PWD, in any case, has its whole value replaced by ****. That
// includes a quoted or braced value, whose quotes or braces go as well. All other keys keep their
// text, so a string with no password comes back unchanged.
TEST(ConnectionString, MaskHidesEveryPasswordValue) {
    const struct {
        const char* given;
        const char* masked;
    } cases[] = {
        {"Provider=SQLOLEDB;Data Source=srv;Password=secret;User ID=sa",
         "Provider=SQLOLEDB;Data Source=srv;Password=****;User ID=sa"},
        {"DSN=shop;pwd={a;b}", "DSN=shop;pwd=****"},
        {"Password=\"x;y\";PWD=z", "Password=****;PWD=****"},
        {"Provider=SQLite;Data Source=/srv/pos.db", "Provider=SQLite;Data Source=/srv/pos.db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maskConnectionString(QString::fromUtf8(c.given)), QString::fromUtf8(c.masked)) << c.given;
}

TEST(BackendRoute, ChoosesTheBackendAndTranslatesOleDbKeysForOdbc) {
    // Only the Jet driver is set here. The Jet row expects DRIVER=MDBTools from this setting,
    // while the SQL Server row expects FreeTDS without any setting.
    OdbcDrivers drivers;
    drivers.jet = QStringLiteral("MDBTools");

    using B = BackendRoute::Backend;
    // Each row gives the input, the expected backend, the ODBC string (empty for the native SQLite
    // and PostgreSQL backends), and the data source. The data source comes from Data Source,
    // SERVER or DSN, whichever the string uses.
    const struct {
        const char* given;
        B backend;
        const char* odbc;
        const char* dataSource;
    } cases[] = {
        {"Provider=SQLite;Data Source=/srv/pos/tcpsrv.db", B::Sqlite, "", "/srv/pos/tcpsrv.db"},
        {"Provider=PostgreSQL;Data Source=db1;Port=5433;Initial Catalog=vq;User ID=u;Password=p", B::Postgres, "", "db1"},
        {"Provider=MSDASQL;DRIVER={PostgreSQL Unicode};SERVER=db1;PWD={a;b}", B::Odbc,
         "DRIVER=PostgreSQL Unicode;SERVER=db1;PWD={a;b}", "db1"},
        {"Provider=MSDASQL.1;Data Source=ShopDSN;UID=u;PWD={x;y}", B::Odbc, "DSN=ShopDSN;UID=u;PWD={x;y}", "ShopDSN"},
        {"DSN=ShopDSN", B::Odbc, "DSN=ShopDSN", "ShopDSN"},
        {"Provider=SQLOLEDB.1;Data Source=hq;Initial Catalog=VQSQL;User ID=sa;Password=pw", B::Odbc,
         "DRIVER=FreeTDS;SERVER=hq;DATABASE=VQSQL;UID=sa;PWD=pw", "hq"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\VQ35\\DAT\\VQ.mdb", B::Odbc,
         "DRIVER=MDBTools;DBQ=C:\\VQ35\\DAT\\VQ.mdb", "C:\\VQ35\\DAT\\VQ.mdb"},
        {"Provider=MSDAORA;Data Source=ORCL;User ID=scott;Password=tiger", B::Unsupported, "", "ORCL"},
        {"Provider=Nonsense;Data Source=x", B::Unsupported, "", "x"},
    };
    // MSDASQL strings drop Provider and pass their other keys through: DRIVER loses its braces
    // while PWD={a;b} keeps them. Data Source becomes DSN, a bare DSN string routes to ODBC,
    // SQLOLEDB keys become DRIVER/SERVER/DATABASE/UID/PWD, and the Jet Data Source becomes DBQ.
    for (const auto& c : cases) {
        const BackendRoute route = routeConnectionString(QString::fromUtf8(c.given), drivers);
        EXPECT_EQ(route.backend, c.backend) << c.given;
        EXPECT_EQ(route.odbcString, QString::fromUtf8(c.odbc)) << c.given;
        EXPECT_EQ(route.dataSource, QString::fromUtf8(c.dataSource)) << c.given;
        // A route that cannot be served must still say why, so the reason is checked for every
        // unsupported case.
        if (c.backend == B::Unsupported) {
            EXPECT_FALSE(route.reason.isEmpty()) << c.given;
        }
    }
    // The Oracle provider has no default driver: the reason names the setting to make.
    EXPECT_TRUE(routeConnectionString(QStringLiteral("Provider=MSDAORA;Data Source=ORCL"), drivers)
                    .reason.contains(QLatin1String("ODBCDriverOracle")));
}

// Each row gives the provider and the full string, then the expected type name, "now" function,
// date quote and identity query. A mention of postgresql in the string wins over a SQL Server
// provider (the Extended Properties row). MSDASQL counts as PostgreSQL, and an unknown provider
// falls back to SQL_DB with the SQL Server functions.
TEST(DbKind, FollowsTheKindTableWithThePostgreSqlTestFirst) {
    const struct {
        const char* provider;
        const char* connection;
        const char* type;
        const char* now;
        const char* quote;
        const char* identity;
    } cases[] = {
        {"SQLOLEDB.1", "Provider=SQLOLEDB.1;Data Source=hq", "MS_SQL", "getDate()", "'", " SELECT @@IDENTITY AS 'NewRNo' "},
        {"MSDAORA", "Provider=MSDAORA;Data Source=ORCL", "ORACLE", "SYSDATE", "TO_DATE", " SELECT @@IDENTITY AS 'NewRNo' "},
        {"MSDASQL", "Provider=MSDASQL;DSN=shop", "PG_SQL", "now()", "'", " SELECT lastval() AS NewRNo "},
        {"Microsoft.Jet.OLEDB.4.0", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", "ACCESS", "now()", "#",
         " SELECT @@IDENTITY AS 'NewRNo' "},
        {"PostgreSQL", "Provider=PostgreSQL;Data Source=db1", "PG_SQL", "now()", "'", " SELECT lastval() AS NewRNo "},
        {"SQLite", "Provider=SQLite;Data Source=a.db", "SQLITE", "now()", "'", " SELECT last_insert_rowid() AS NewRNo "},
        {"SQLite.1", "Provider=SQLite.1;Data Source=a.db", "SQLITE", "now()", "'", " SELECT last_insert_rowid() AS NewRNo "},
        {"sqlite3", "Provider=sqlite3;Data Source=a.db", "SQLITE", "now()", "'", " SELECT last_insert_rowid() AS NewRNo "},
        {"SQLOLEDB", "Provider=SQLOLEDB;Data Source=pg;Extended Properties=postgresql", "PG_SQL", "now()", "'",
         " SELECT lastval() AS NewRNo "},
        // Mentioned only as the very first word: the provider prefix decides.
        {"SQLOLEDB", "PostgreSQL=x;Provider=SQLOLEDB", "MS_SQL", "getDate()", "'", " SELECT @@IDENTITY AS 'NewRNo' "},
        {"Other", "Provider=Other", "SQL_DB", "getDate()", "'", " SELECT @@IDENTITY AS 'NewRNo' "},
    };
    for (const auto& c : cases) {
        const DbKind kind = kindFor(QString::fromUtf8(c.provider), QString::fromUtf8(c.connection));
        EXPECT_EQ(kind.DBType, QString::fromUtf8(c.type)) << c.connection;
        EXPECT_EQ(kind.DbNowFunc, QString::fromUtf8(c.now)) << c.connection;
        EXPECT_EQ(kind.DbDateQuote, QString::fromUtf8(c.quote)) << c.connection;
        EXPECT_EQ(kind.DbIdentitySQL, QString::fromUtf8(c.identity)) << c.connection;
    }
}

// For a SQLite file in a folder that does not exist, ConnectADO returns false and leaves the
// connection empty. It also sets a failure whose description names the path, so the log shows
// which file could not be opened.
TEST(ConnectADO, FailsClearlyForAFileThatDoesNotExist) {
    std::unique_ptr<DbConnection> conn;
    Failure failure;
    EXPECT_FALSE(ConnectADO(QStringLiteral("Provider=SQLite;Data Source=/nonexistent/dir/x.db"), &conn, &failure));
    EXPECT_FALSE(conn);
    EXPECT_TRUE(failure.isSet());
    EXPECT_TRUE(failure.description.contains(QLatin1String("/nonexistent/dir/x.db"))) << failure.description.toStdString();
}
