/*
 * Checks that ensureEmbeddedDatabase builds the SQLite file from the scripts only when it is
 * missing, and that a failed build leaves neither the file nor its ".creating" working copy. The
 * connection string it pairs with points at data/tcpsrv.db under the given home folder.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "db/connection.h"
#include "db/embedded_database.h"
#include "db_fixture.h"

using namespace tcpsrv;

TEST(EmbeddedDatabase, CreatedOnceFromTheScriptsThenLeftAlone) {
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("data/tcpsrv.db"));
    EXPECT_EQ(embeddedDatabaseConnectionString(home.path()), QStringLiteral("Provider=SQLite;Data Source=") + file);
    Failure failure;
    ASSERT_TRUE(ensureEmbeddedDatabase(file, scriptsDir(), &failure)) << failure.description.toStdString();
    // The build happens in a ".creating" copy beside the target, which must be gone once it
    // succeeds.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".creating")));

    std::unique_ptr<DbConnection> conn;
    ASSERT_TRUE(ConnectADO(embeddedDatabaseConnectionString(home.path()), &conn));
    ASSERT_TRUE(conn->execute(QStringLiteral("DELETE FROM MENUITEM"), nullptr, nullptr));
    conn.reset();

    // The table emptied above is still empty after the second call, so an existing file is kept as
    // it is rather than rebuilt with demo data.
    ASSERT_TRUE(ensureEmbeddedDatabase(file, scriptsDir(), &failure));
    ASSERT_TRUE(ConnectADO(embeddedDatabaseConnectionString(home.path()), &conn));
    std::unique_ptr<DbResult> r = conn->query(QStringLiteral("SELECT COUNT(*) FROM MENUITEM"), nullptr);
    ASSERT_TRUE(r && r->next());
    EXPECT_EQ(r->text(0), QStringLiteral("0"));
}

TEST(EmbeddedDatabase, BrokenScriptsLeaveNoFileBehind) {
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("data/tcpsrv.db"));
    Failure failure;
    // A scripts folder that does not exist fails before any file is made.
    EXPECT_FALSE(ensureEmbeddedDatabase(file, home.filePath(QStringLiteral("missing")), &failure));
    EXPECT_TRUE(failure.isSet());
    EXPECT_FALSE(QFile::exists(file));

    // The layout the builder reads is sqlite/schema.sql plus two demo_data.sql files. The demo
    // files stay empty, so only the schema's second statement fails, after its first has run; the
    // partly built file must still vanish.
    QDir(home.path()).mkpath(QStringLiteral("scripts/sqlite"));
    QFile schema(home.filePath(QStringLiteral("scripts/sqlite/schema.sql")));
    ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
    schema.write("CREATE TABLE a (x INTEGER);\nTHIS IS NOT SQL;\n");
    schema.close();
    for (const char* name : {"scripts/demo_data.sql", "scripts/sqlite/demo_data.sql"}) {
        QFile demo(home.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(demo.open(QIODevice::WriteOnly));
        demo.close();
    }
    failure = Failure{};
    EXPECT_FALSE(ensureEmbeddedDatabase(file, home.filePath(QStringLiteral("scripts")), &failure));
    EXPECT_TRUE(failure.isSet());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".creating")));
}
