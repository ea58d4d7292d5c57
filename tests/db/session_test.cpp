/*
 * Exercises DbSession against every backend in DB_BACKENDS. A connection opens on first use and is
 * reused while the snapshot stays the same. It is replaced when a newer ServiceSnapshot is
 * installed with use(), and reopened after the server drops it. A menu connection exists only when
 * the snapshot carries a menu connection string.
 */
#include "db/db_session.h"
#include "db_fixture.h"

using namespace tcpsrv;

class Sessions : public DbTest {
protected:
    // What a service start decides; every call is a new start of the service.
    std::shared_ptr<const ServiceSnapshot> start(const QString& main, const QString& menu) {
        return std::make_shared<const ServiceSnapshot>(
            ServiceSnapshot{.mainConnectionString = main, .menuConnectionString = menu, .generation = ++generation_});
    }
    // Incremented before each snapshot is built, so every start carries a distinct, growing
    // generation, beginning at 1.
    unsigned generation_ = 0;
};
INSTANTIATE_TEST_SUITE_P(All, Sessions, DB_BACKENDS);

TEST_P(Sessions, OpensLazilyAndReopensWhenTheServiceRestarts) {
    DbSession session;
    session.use(start(connectionString, QString()));
    DbConnection* first = session.main();
    ASSERT_TRUE(first);
    EXPECT_EQ(session.main(), first);
    // A marker that lives only as long as this one connection.
    ASSERT_TRUE(first->execute(QStringLiteral("CREATE TEMPORARY TABLE marker (x INTEGER)"), nullptr, nullptr));

    session.use(start(connectionString, QString()));
    DbConnection* second = session.main();
    ASSERT_TRUE(second);
    Failure failure;
    // A temporary table vanishes with its connection, so failing to find it shows the second start
    // led to a fresh connection rather than the cached one.
    EXPECT_FALSE(second->query(QStringLiteral("SELECT x FROM marker"), &failure));
    EXPECT_TRUE(failure.isSet());
}

TEST_P(Sessions, WithoutAMenuDatabaseMenuFailsClearly) {
    DbSession session;
    session.use(start(connectionString, QString()));
    Failure failure;
    EXPECT_FALSE(session.menu(&failure));
    EXPECT_TRUE(failure.description.contains(QLatin1String("menu database")));
    EXPECT_FALSE(session.menuOk());

    session.use(start(connectionString, connectionString));
    EXPECT_TRUE(session.menuOk());
    // Both strings name the same database, yet menu() returns a connection of its own, distinct
    // from main().
    EXPECT_NE(session.menu(), session.main());
}

TEST_P(Sessions, ABrokenConnectionIsReopenedOnTheNextUse) {
    if (!isPostgres()) GTEST_SKIP() << "an SQLite file connection does not break";
    DbSession session;
    session.use(start(connectionString, QString()));
    DbConnection* first = session.main();
    ASSERT_TRUE(first);
    // pg_backend_pid names the server process behind this particular connection.
    const QString pid = [&] {
        std::unique_ptr<DbResult> r = first->query(QStringLiteral("SELECT pg_backend_pid()"), nullptr);
        return r && r->next() ? r->text(0) : QString();
    }();
    ASSERT_FALSE(pid.isEmpty());
    // Terminating that process through the fixture's exec() breaks the session's connection from
    // outside.
    exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));

    Failure failure;
    EXPECT_FALSE(first->query(QStringLiteral("SELECT 1"), &failure));
    // The failed query leaves the connection marked broken, and the next main() call must replace
    // it rather than hand it back.
    EXPECT_TRUE(first->isBroken());

    DbConnection* again = session.main(&failure);
    ASSERT_TRUE(again) << failure.description.toStdString();
    EXPECT_FALSE(again->isBroken());
    std::unique_ptr<DbResult> r = again->query(QStringLiteral("SELECT COUNT(*) FROM MENUTYPE"), nullptr);
    ASSERT_TRUE(r && r->next());
    // The fresh connection reaches the same database, whose MENUTYPE table the fixture fills with
    // four rows.
    EXPECT_EQ(r->text(0), QStringLiteral("4"));
}
