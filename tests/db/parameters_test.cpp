/*
 * Tests the lookups in xxPARAM and xxCODE against the demo data, and the rows WriteAPLog adds to
 * xxAPLOG with the identity connectAgain gives the connection.
 */
#include "db/parameters.h"
#include "db_fixture.h"

using namespace tcpsrv;

class Parameters : public DbTest {};
INSTANTIATE_TEST_SUITE_P(All, Parameters, DB_BACKENDS);

TEST_P(Parameters, AParameterIsFoundOnlyWithAValue) {
    exec(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('EmptyOne', ''), ('NullOne', NULL)"));
    QString value = QStringLiteral("x");
    EXPECT_TRUE(getParamValue(*conn, QStringLiteral("OPDATE"), &value));
    EXPECT_EQ(value, QStringLiteral("2025/01/02"));
    // An empty or NULL ParamValue counts as not found, just like a missing or apostrophe-holding
    // id; each clears the output to an empty string.
    for (const char* id : {"EmptyOne", "NullOne", "Missing", "O'Brien"}) {
        EXPECT_FALSE(getParamValue(*conn, QString::fromUtf8(id), &value)) << id;
        EXPECT_EQ(value, QString()) << id;
    }
}

// Unlike parameters, a code row with an empty or NULL Dscp is still found, giving an empty
// description.
TEST_P(Parameters, ACodeIsFoundEvenWithAnEmptyDescription) {
    exec(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('KPTYPE', 'K9', ''), ('KPTYPE', 'K8', NULL)"));
    QString dscp;
    EXPECT_TRUE(getCodeDscp(*conn, QStringLiteral("KPTYPE"), QStringLiteral("K1"), &dscp));
    EXPECT_EQ(dscp, QStringLiteral("熱炒"));
    for (const char* code : {"K9", "K8"}) {
        dscp = QStringLiteral("x");
        EXPECT_TRUE(getCodeDscp(*conn, QStringLiteral("KPTYPE"), QString::fromUtf8(code), &dscp)) << code;
        EXPECT_EQ(dscp, QString()) << code;
    }
    EXPECT_FALSE(getCodeDscp(*conn, QStringLiteral("KPTYPE"), QStringLiteral("ZZ"), &dscp));
}

// A missing table reads as not found, giving false like any other miss.
TEST_P(Parameters, LookupsOnAMissingTableReportNotFound) {
    exec(QStringLiteral("DROP TABLE xxPARAM"));
    exec(QStringLiteral("DROP TABLE xxCODE"));
    QString text;
    EXPECT_FALSE(getParamValue(*conn, QStringLiteral("OPDATE"), &text));
    EXPECT_FALSE(getCodeDscp(*conn, QStringLiteral("KPTYPE"), QStringLiteral("K1"), &text));
}

// The message is stored with its outer spaces trimmed and its apostrophes kept. Without the
// optional remark, Remark stays NULL. FileDate is a date column set within a minute of now.
TEST_P(Parameters, ApplicationLogKeepsApostrophesAndTheOptionalRemark) {
    const QString remark = QStringLiteral("store 001");
    WriteAPLog(*conn, QStringLiteral("tcpsrv"), QStringLiteral("新增票券"), QStringLiteral("  O'Neil's batch  "), &remark);
    WriteAPLog(*conn, QStringLiteral("tcpsrv"), QStringLiteral("CheckDD"), QStringLiteral("no remark"));
    std::unique_ptr<DbResult> r = conn->query(
        QStringLiteral("SELECT UserID, LoginWS, ProgID, ActionID, LogMsg, Remark, FileDate FROM xxAPLOG ORDER BY RNo"), nullptr);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->next());
    EXPECT_EQ(r->text(0), QStringLiteral("tester"));
    EXPECT_EQ(r->text(1), QStringLiteral("till-1"));
    EXPECT_EQ(r->text(2), QStringLiteral("tcpsrv"));
    EXPECT_EQ(r->text(3), QStringLiteral("新增票券"));
    EXPECT_EQ(r->text(4), QStringLiteral("O'Neil's batch"));
    EXPECT_EQ(r->text(5), remark);
    EXPECT_EQ(r->columnClass(6), ColumnClass::Date);
    EXPECT_LT(std::abs(r->value(6).toDateTime().secsTo(QDateTime::currentDateTime())), 60);
    ASSERT_TRUE(r->next());
    EXPECT_EQ(r->text(4), QStringLiteral("no remark"));
    EXPECT_TRUE(r->isNull(5));
    EXPECT_FALSE(r->next());
}
