// The record stream writer against a scripted result and a sink that records every send.
#include <gtest/gtest.h>
#include <vector>
#include "test_runtime.h"
#include "core/text_codec.h"
#include "db/db_session.h"
#include "handlers/query/record_stream.h"
#include "net/request_context.h"

using namespace tcpsrv;

namespace {

struct Column { QString name; ColumnClass cls; };

// Replays fixed rows through the DbResult interface and can fail on a chosen row. value and isNull
// read the current row, so they are valid only after next has returned true.
class ScriptedResult : public DbResult {
public:
    ScriptedResult(std::vector<Column> columns, std::vector<std::vector<QVariant>> rows, int failAtRow = -1)
        : columns_(std::move(columns)), rows_(std::move(rows)), failAt_(failAtRow) {}

    int columnCount() const override { return int(columns_.size()); }
    QString columnName(int c) const override { return columns_[c].name; }
    ColumnClass columnClass(int c) const override { return columns_[c].cls; }
    QString columnTypeName(int) const override { return QString(); }
    // at_ starts at -1, so with failAtRow 3 the first three calls give rows 0–2 and the fourth
    // fails. The default -1 never matches, because at_ is already 0 after the first call.
    bool next() override {
        ++reads;
        if (++at_ == failAt_) {
            failure_ = Failure{42, QStringLiteral("disk I/O error")};
            return false;
        }
        return at_ < int(rows_.size());
    }
    bool isNull(int c) const override { return rows_[at_][c].isNull(); }
    QVariant value(int c) const override { return rows_[at_][c]; }
    Failure failure() const override { return failure_; }

    // The number of next calls, showing how far the writer read.
    int reads = 0;

private:
    std::vector<Column> columns_;
    std::vector<std::vector<QVariant>> rows_;
    int failAt_;
    int at_ = -1;
    Failure failure_;
};

// Records the sends; the client "disconnects" after `closeAfter` sends.
struct CapturingSink {
    std::vector<QByteArray> sends;
    int closeAfter = -1;
    // Each send is reported as fully written at once. Once the count of sends reaches closeAfter,
    // the sink reports a disconnect; -1 never does.
    ReplySink sink{[this](QByteArray bytes) {
        sends.push_back(bytes);
        sink.bytesWritten(bytes.size());
        if (closeAfter >= 0 && int(sends.size()) >= closeAfter) sink.disconnected();
    }};
    QString text() const {
        QByteArray all;
        for (const QByteArray& s : sends) all += s;
        // Decoding the joined bytes keeps a Big5 character intact even when it is split across two
        // pieces.
        return decodeBig5(all);
    }
};

struct StreamRun {
    StreamOutcome outcome;
    Failure failure;
};

StreamRun run(CapturingSink& out, DbResult& result, bool withTypes, const QString& type = QStringLiteral("SELECT")) {
    // One runtime is built on the first call and shared by every run.
    static TestRuntime test;
    RequestContext ctx{1,           QStringLiteral("127.0.0.1"), QStringLiteral("01"), out.sink, DbSession::current(),
                       test.runtime, test.runtime.config(),      test.runtime.service()};
    StreamRun r;
    r.outcome = sendRecordStream(ctx, type, result, withTypes, &r.failure);
    return r;
}

const QString T = QStringLiteral("\t");
const QString ETX = QString(QChar(3));

// One column of each class, so the type segment reads "DBType_N\tC\tD".
std::vector<Column> orderColumns() {
    return {{QStringLiteral("RNo"), ColumnClass::Number},
            {QStringLiteral("ItemName"), ColumnClass::Text},
            {QStringLiteral("OrderDate"), ColumnClass::Date}};
}

}  // namespace

TEST(RecordStream, TwoRowsWithAndWithoutTypeSegment) {
    const std::vector<std::vector<QVariant>> rows = {
        {qlonglong(1), QStringLiteral("宮保雞丁"), QDateTime(QDate(2025, 1, 2), QTime(0, 0))},
        {qlonglong(2), QVariant(), QDateTime(QDate(2025, 1, 2), QTime(18, 5, 9))},
    };
    // A midnight date prints without a time, and a NULL text value is an empty field.
    const QString body = QStringLiteral("RNo\tItemName\tOrderDate;") + QStringLiteral("1\t宮保雞丁\t2025/01/02;") +
                         QStringLiteral("2\t\t2025/01/02 18:05:09;RECORD_2") + ETX;
    {
        ScriptedResult result(orderColumns(), rows);
        CapturingSink out;
        EXPECT_EQ(run(out, result, false).outcome, StreamOutcome::Sent);
        EXPECT_EQ(out.text(), QStringLiteral("VQ35SELECT00000000") + body);
    }
    {
        ScriptedResult result(orderColumns(), rows);
        CapturingSink out;
        EXPECT_EQ(run(out, result, true).outcome, StreamOutcome::Sent);
        // The type segment comes right after the column names; the rest of the body is unchanged.
        const QString typed = QStringLiteral("VQ35SELECT00000000RNo\tItemName\tOrderDate;DBType_N\tC\tD;") +
                              body.mid(body.indexOf(QLatin1Char(';')) + 1);
        EXPECT_EQ(out.text(), typed);
    }
}

TEST(RecordStream, NoRowsIsTheHeaderAndTheTerminator) {
    ScriptedResult result(orderColumns(), {});
    CapturingSink out;
    EXPECT_EQ(run(out, result, true, QStringLiteral("GetUsr")).outcome, StreamOutcome::Sent);
    // The header uses the type as given and is followed only by ETX, with no column names or
    // RECORD_0.
    EXPECT_EQ(out.text(), QStringLiteral("VQ35GetUsr00000000") + ETX);
}

TEST(RecordStream, DelimitersInsideValuesAndNamesBecomeBlanks) {
    ScriptedResult result({{QStringLiteral("a;b"), ColumnClass::Text}, {QStringLiteral("n"), ColumnClass::Number}},
                          {{QStringLiteral("x;y\tz") + ETX + QStringLiteral("w"), qlonglong(5)}});
    CapturingSink out;
    run(out, result, false);
    // ';', tab and ETX become spaces in column names as well as in values.
    EXPECT_EQ(out.text(), QStringLiteral("VQ35SELECT00000000a b\tn;x y z w\t5;RECORD_1") + ETX);
}

// Values are looked at eight bytes at a time: a delimiter in every place of a long value
// (in a full step and in the bytes after the last one), next to Big5 text, is blanked.
TEST(RecordStream, DelimitersAnywhereInALongValueBecomeBlanks) {
    // 品項 takes two bytes per character in Big5. The value therefore spans two full eight-byte
    // steps and five trailing bytes.
    const QString base = QStringLiteral("品項abcdefghijklmnopq");  // 4 + 17 = 21 bytes in Big5
    for (const QChar delimiter : {QChar(u'\t'), QChar(u';'), QChar(3)}) {
        for (int at = 0; at < base.size(); ++at) {
            QString value = base;
            value[at] = delimiter;
            QString expected = base;
            expected[at] = u' ';
            ScriptedResult result({{QStringLiteral("v"), ColumnClass::Text}, {QStringLiteral("n"), ColumnClass::Number}},
                                  {{value, qlonglong(5)}});
            CapturingSink out;
            run(out, result, false);
            EXPECT_EQ(out.text(), QStringLiteral("VQ35SELECT00000000v\tn;") + expected + QStringLiteral("\t5;RECORD_1") + ETX)
                << "delimiter " << int(delimiter.unicode()) << " at " << at;
        }
    }
}

TEST(RecordStream, ReadFailureLeavesThePartialStreamWithoutEndMarker) {
    std::vector<std::vector<QVariant>> rows(5, {qlonglong(7), QStringLiteral("x"), QVariant()});
    ScriptedResult result(orderColumns(), rows, /*failAtRow=*/3);
    CapturingSink out;
    const StreamRun r = run(out, result, false);
    EXPECT_EQ(r.outcome, StreamOutcome::ReadFailed);
    EXPECT_EQ(r.failure.description, QStringLiteral("disk I/O error"));
    // Three rows went out before the failure, with no trailing ';', no RECORD count and no ETX.
    EXPECT_EQ(out.text(), QStringLiteral("VQ35SELECT00000000RNo\tItemName\tOrderDate;7\tx\t;7\tx\t;7\tx\t"));
}

TEST(RecordStream, FailureBeforeTheFirstRowSendsNothing) {
    ScriptedResult result(orderColumns(), {{qlonglong(1), QStringLiteral("x"), QVariant()}}, /*failAtRow=*/0);
    CapturingSink out;
    EXPECT_EQ(run(out, result, false).outcome, StreamOutcome::ReadFailed);
    // Not even the header goes out, so nothing is sent until the first row has been read.
    EXPECT_TRUE(out.sends.empty());
}

TEST(RecordStream, LongResultsGoOutInBoundedPiecesAndStopWhenTheClientLeaves) {
    const QString wide(200, QLatin1Char('w'));
    // About one megabyte in all, far more than one piece.
    std::vector<std::vector<QVariant>> rows(5000, {qlonglong(1), wide, QVariant()});
    {
        ScriptedResult result(orderColumns(), rows);
        CapturingSink out;
        EXPECT_EQ(run(out, result, false).outcome, StreamOutcome::Sent);
        EXPECT_GT(out.sends.size(), 10u);
        for (const QByteArray& piece : out.sends) EXPECT_LT(piece.size(), 2 * StreamWriter::kPieceBytes);
        EXPECT_TRUE(out.text().endsWith(QStringLiteral(";RECORD_5000") + ETX));
    }
    {
        ScriptedResult result(orderColumns(), rows);
        CapturingSink out;
        // The second send triggers the disconnect, and no third send may follow it.
        out.closeAfter = 2;
        EXPECT_EQ(run(out, result, false).outcome, StreamOutcome::ClientGone);
        EXPECT_EQ(out.sends.size(), 2u);
        // Reading stopped with the first refused piece, not at the end of the result.
        EXPECT_LT(result.reads, 1000);
    }
}
