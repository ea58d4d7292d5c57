/*
 * Tests of Console, an in-memory log that several threads write to. logRow appends rows; the row
 * after kMaxRows clears the store, and an optional listener is called for each row. notice queues
 * at most 100 entries until takeNotices drains them. saveCsv writes the rows as Big5
 * comma-separated text. With echo on, each entry also goes to standard error as one tab-separated
 * UTF-8 line, and WriteFGLog reaches a console through setLogTargets.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <unistd.h>
#include <thread>
#include <vector>

#include "core/console.h"
#include "core/logs.h"
#include "core/text_codec.h"

using namespace tcpsrv;

TEST(ConsoleLog, HoldsAtMostAThousandRowsThenStartsOver) {
    Console c;
    // Exactly kMaxRows rows are all kept; the next row clears the store and leaves only itself.
    for (int i = 1; i <= Console::kMaxRows; ++i) c.logRow(QStringLiteral("K"), QString::number(i));
    ASSERT_EQ(c.rows().size(), 1000u);
    EXPECT_EQ(c.rows().back().text, QStringLiteral("1000"));

    c.logRow(QStringLiteral("K"), QStringLiteral("1001"));
    ASSERT_EQ(c.rows().size(), 1u);
    EXPECT_EQ(c.rows().front().text, QStringLiteral("1001"));
}

TEST(ConsoleLog, TheThousandAndFirstEntryAfterAClearIsAlone) {
    Console c;
    c.logRow(QStringLiteral("K"), QStringLiteral("before"));
    c.clear();
    EXPECT_TRUE(c.rows().empty());
    // clear starts the count over, so 1001 rows after it again leave one row.
    for (int i = 1; i <= 1001; ++i) c.logRow(QStringLiteral("K"), QString::number(i));
    ASSERT_EQ(c.rows().size(), 1u);
    EXPECT_EQ(c.rows().front().text, QStringLiteral("1001"));
}

TEST(ConsoleLog, WriteFGLogAddsARowToTheConsole) {
    Console console;
    // Routes WriteFGLog to this local console; the reset to {} afterwards keeps later writes from
    // reaching the console after it is destroyed.
    setLogTargets({QString(), QString(), QStringLiteral("tcpsrv"), &console});
    WriteFGLog(QStringLiteral("\u8981\u6c42\u9023\u7dda"), QStringLiteral("127.0.0.1"));
    setLogTargets({});
    const auto rows = console.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, QStringLiteral("\u8981\u6c42\u9023\u7dda"));
    EXPECT_EQ(rows[0].text, QStringLiteral("127.0.0.1"));
    // Each row is stamped with the current time when it is logged.
    EXPECT_LE(qAbs(rows[0].time.secsTo(QDateTime::currentDateTime())), 5);
}

TEST(ConsoleLog, ConcurrentWritersKeepTheRule) {
    Console c;
    // The counter is atomic because four threads log at the same time and the listener runs once
    // per row.
    std::atomic<int> notified{0};
    c.setListener([&] { ++notified; });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&c] {
            for (int i = 0; i < 600; ++i) c.logRow(QStringLiteral("K"), QStringLiteral("x"));
        });
    for (auto& w : writers) w.join();
    // Worked through: row 1001 clears and leaves 1, rows up to 2000 make 1000, row 2001 clears
    // again, and rows up to 2400 leave 400. The listener still counts all 2400 rows.
    EXPECT_EQ(c.rows().size(), 2400u % 1000u);  // cleared at 1,000 and at 2,000
    EXPECT_EQ(notified.load(), 2400);
}

TEST(ConsoleLog, NoticesWaitForTheWindowButDoNotPileUp) {
    Console c;
    // Only the latest 100 of 150 notices are kept, with the oldest dropped first, so the first one
    // left is "50".
    for (int i = 0; i < 150; ++i) c.notice(QStringLiteral("t"), QString::number(i));
    const auto notices = c.takeNotices();
    ASSERT_EQ(notices.size(), 100u);
    EXPECT_EQ(notices.front().text, QStringLiteral("50"));
    EXPECT_EQ(notices.back().text, QStringLiteral("149"));
    // takeNotices empties the queue.
    EXPECT_TRUE(c.takeNotices().empty());
}

TEST(ConsoleLog, SavesAsCommaSeparatedBig5) {
    Console c;
    c.logRow(QStringLiteral("START"), QStringLiteral("\u555f\u52d5"));
    c.logRow(QStringLiteral("127.0.0.1(1)"), QStringLiteral("a, \"b\""));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Logtcpsrv.txt"));
    ASSERT_TRUE(c.saveCsv(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lines end in CR LF, so splitting gives a header, two rows and an empty piece after the final
    // line end.
    const QStringList lines = decodeBig5(f.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("\u6642  \u9593,\u4f5c\u696d\u5225,\u4f5c  \u696d  \u8a0a  \u606f"));
    const auto rows = c.rows();
    EXPECT_EQ(lines[1], Console::timeText(rows[0].time) + QStringLiteral(",START,\u555f\u52d5"));
    // A field with a comma or a quote is wrapped in quotes, and each inner quote is doubled.
    EXPECT_EQ(lines[2], Console::timeText(rows[1].time) + QStringLiteral(",127.0.0.1(1),\"a, \"\"b\"\"\""));
    EXPECT_EQ(lines[3], QString());

    Failure failure;
    // Saving into a folder that does not exist returns false and fills the Failure.
    EXPECT_FALSE(c.saveCsv(dir.filePath(QStringLiteral("no/such/folder.txt")), &failure));
    EXPECT_TRUE(failure.isSet());
}

TEST(ConsoleLog, HeadlessEchoWritesOneUtf8LinePerEntry) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stderr.txt"));
    std::fflush(stderr);
    // Standard error is redirected at the descriptor level into a file and restored afterwards.
    // stderr is flushed before each switch so buffered output lands on the intended side.
    const int saved = dup(fileno(stderr));
    FILE* capture = std::fopen(path.toLocal8Bit().constData(), "w");
    ASSERT_NE(capture, nullptr);
    dup2(fileno(capture), fileno(stderr));

    Console c;
    // Echo is still off here, so this row is in rows() but not in the captured lines; that is why
    // lines[0] uses rows[1].
    c.logRow(QStringLiteral("quiet"), QStringLiteral("not echoed"));
    c.setEchoToStderr(true);
    c.logRow(QStringLiteral("\u8981\u6c42\u9023\u7dda"), QStringLiteral("127.0.0.1"));
    // setStatus and notice are echoed too, as info STATUS and warning NOTICE lines. A line break
    // with the blanks after it becomes one space, and trailing breaks are dropped.
    c.setStatus(QStringLiteral("status text"), 0);
    c.notice(QStringLiteral("tcpsrv"), QStringLiteral("line one\r\n     line two\r\n\r\n"));

    std::fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);
    std::fclose(capture);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    const auto rows = c.rows();
    EXPECT_EQ(lines[0], Console::timeText(rows[1].time) + QStringLiteral("\tinfo\t\u8981\u6c42\u9023\u7dda\t127.0.0.1"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\tinfo\tSTATUS\tstatus text")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\twarning\tNOTICE\ttcpsrv: line one line two")));
    EXPECT_EQ(lines[3], QString());
    EXPECT_TRUE(c.takeNotices().empty());  // headless: the notice went to standard error only
}

// The standard-error form carries the severity word and the reason of a failure; the grid
// row keeps its own text.
TEST(ConsoleLog, StandardErrorLinesCarrySeverityAndReason) {
    // consoleLine joins the time, the severity word, the kind and the text with tabs; a non-empty
    // reason is appended as " (reason: ...)".
    struct Case {
        Severity severity;
        QString text, reason, expected;
    };
    const Case cases[] = {
        {Severity::Info, QStringLiteral("Connection closed"), QString(), QStringLiteral("T\tinfo\tK\tConnection closed")},
        {Severity::Warning, QStringLiteral("a\r\nb"), QString(), QStringLiteral("T\twarning\tK\ta b")},
        {Severity::Error, QStringLiteral("GetMsg Error(SendData):"), QStringLiteral("wrong connection password"),
         QStringLiteral("T\terror\tK\tGetMsg Error(SendData): (reason: wrong connection password)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Console::consoleLine(QStringLiteral("T"), c.severity, QStringLiteral("K"), c.text, c.reason), c.expected);

    Console console;
    // The stored row keeps only its text; the reason appears only in the standard-error form.
    console.logRow(QStringLiteral("K"), QStringLiteral("GetMsg Error(SendData):"), Severity::Error, QStringLiteral("why"));
    EXPECT_EQ(console.rows().back().text, QStringLiteral("GetMsg Error(SendData):"));
}
