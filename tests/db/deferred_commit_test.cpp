// Commits that do not wait for the disk: SQLite's safety level for that one transaction only,
// and the sync that makes them durable.
#include <QFile>
#include <QTemporaryDir>
#include "db/deferred_commits.h"
#include "db_fixture.h"

using namespace tcpsrv;

namespace {

class DeferredCommit : public DbTest {
protected:
    // SQLite's safety level of the connection: 2 waits for the disk at every commit, 1 not.
    QString safetyLevel() const { return scalar(QStringLiteral("PRAGMA synchronous")); }
};

TEST_P(DeferredCommit, OnlyTheDeferredTransactionLeavesTheDiskAlone) {
    exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    const QString waits = QStringLiteral("2");
    EXPECT_EQ(safetyLevel(), waits);
    Failure failure;

    ASSERT_TRUE(conn->beginDeferredSync(&failure)) << failure.description.toStdString();
    EXPECT_EQ(safetyLevel(), QStringLiteral("1"));
    exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(conn->commit(&failure)) << failure.description.toStdString();
    EXPECT_EQ(safetyLevel(), waits);
    const auto other = connectAgain();
    const auto count = other->query(QStringLiteral("SELECT count(*) FROM t"), &failure);
    ASSERT_TRUE(count && count->next());
    EXPECT_EQ(count->text(0), QStringLiteral("1"));
    EXPECT_TRUE(syncDeferredCommits(&failure)) << failure.description.toStdString();

    // A deferred transaction rolled back leaves the connection waiting again too, and so
    // does an ordinary one in between.
    ASSERT_TRUE(conn->begin(&failure));
    EXPECT_EQ(safetyLevel(), waits);
    ASSERT_TRUE(conn->rollback(&failure));
    ASSERT_TRUE(conn->beginDeferredSync(&failure));
    exec(QStringLiteral("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(conn->rollback(&failure));
    EXPECT_EQ(safetyLevel(), waits);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("1"));
}

// A PostgreSQL commit always waits for the disk.
INSTANTIATE_TEST_SUITE_P(Db, DeferredCommit, testing::Values(Backend::Sqlite), backendName);

TEST(DeferredCommitFile, SyncsOnlyWhatWasCommittedAndSaysWhyItCannot) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("data.db-wal"));
    Failure failure;

    // No commit yet, or the log gone (its content moved into the database): nothing to do.
    const auto gone = deferredCommitFile(log);
    gone->committed();
    EXPECT_TRUE(gone->sync(&failure));

    // A log that cannot be opened (its folder is a file) keeps its commits unsynced: the
    // failure says which file, and every later sync tries again.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const auto blocked = deferredCommitFile(dir.filePath(QStringLiteral("blocker/data.db-wal")));
    EXPECT_TRUE(blocked->sync(&failure));  // nothing committed yet
    blocked->committed();
    EXPECT_FALSE(blocked->sync(&failure));
    EXPECT_TRUE(failure.description.contains(QStringLiteral("blocker/data.db-wal"))) << failure.description.toStdString();
    failure = Failure();
    EXPECT_FALSE(syncDeferredCommits(&failure));
    EXPECT_TRUE(failure.isSet());
    EXPECT_EQ(deferredCommitFile(dir.filePath(QStringLiteral("blocker/data.db-wal"))), blocked);
}

}  // namespace
