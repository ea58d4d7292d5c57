// Cutting the byte stream into requests and splitting the envelope.
#include <gtest/gtest.h>
#include "net/envelope.h"
#include "net/framer.h"

using namespace tcpsrv;

namespace {

// Calls next() until it yields nothing and collects each complete request in order; an
// unterminated tail stays buffered in the framer.
std::vector<QByteArray> drain(RequestFramer& f) {
    std::vector<QByteArray> out;
    while (auto r = f.next()) out.push_back(*r);
    return out;
}

// Trace: "AB" has no terminator, so nothing comes out. Then the buffered "AB" joins "C" to give
// "ABC". The second 0x03 right after it gives an empty request, which is handed out rather than
// skipped. "DE" follows, and "F" waits until "G\x03" completes "FG", leaving nothing pending.
TEST(FramerTest, CutsEveryCompleteRequestAndKeepsTheTail) {
    RequestFramer f;
    f.append("AB");
    EXPECT_TRUE(drain(f).empty());
    f.append(QByteArray("C\x03\x03" "DE\x03" "F", 7));
    EXPECT_EQ(drain(f), (std::vector<QByteArray>{"ABC", "", "DE"}));
    f.append(QByteArray("G\x03", 2));
    EXPECT_EQ(drain(f), (std::vector<QByteArray>{"FG"}));
    EXPECT_EQ(f.pendingBytes(), 0);
}

TEST(FramerTest, ReportsAnUnterminatedRequestOverTheLimit) {
    RequestFramer f;
    // Exactly kMaxRequestBytes unterminated bytes is still within the limit; the single extra byte
    // without a terminator is what sets overflowed().
    f.append(QByteArray(RequestFramer::kMaxRequestBytes, 'x'));
    EXPECT_TRUE(drain(f).empty());
    EXPECT_FALSE(f.overflowed());
    f.append("y");
    EXPECT_TRUE(f.overflowed());
}

TEST(FramerTest, ACompleteRequestOverTheLimitIsNotHandedOut) {
    // The line and its terminator arrive in one read: a request of exactly the limit passes,
    // one byte more is refused even though it is terminated, and nothing after it runs.
    RequestFramer atLimit;
    atLimit.append(QByteArray(RequestFramer::kMaxRequestBytes, 'x') + '\x03');
    const auto requests = drain(atLimit);
    ASSERT_EQ(requests.size(), 1u);
    // The request handed out excludes its 0x03 terminator, so its size is the limit itself.
    EXPECT_EQ(requests[0].size(), RequestFramer::kMaxRequestBytes);
    EXPECT_FALSE(atLimit.overflowed());

    RequestFramer over;
    over.append(QByteArray("AB\x03", 3) + QByteArray(RequestFramer::kMaxRequestBytes + 1, 'x') +
                QByteArray("\x03" "CD\x03", 4));
    // "AB" comes out because it is complete before the oversized request; "CD" never does.
    EXPECT_EQ(drain(over), (std::vector<QByteArray>{"AB"}));
    EXPECT_TRUE(over.overflowed());
}

// From the cases, the system code is the first 4 characters, the type the next 6, the sub-code the
// next 2, and the body the rest with spaces trimmed. The header is system code plus type.
// Positions count QString characters, so each Chinese character counts as one. Short input fills
// what it can: "VQ35SEL" gives type "SEL" and empty sub-code and body. The sub-code is not trimmed
// ("0 ").
TEST(EnvelopeTest, SplitsByCharacterPositions) {
    struct Case {
        QString request, system, type, sub, body, header;
    };
    const Case cases[] = {
        {QStringLiteral("VQ35SELECT00  select 1  "), QStringLiteral("VQ35"), QStringLiteral("SELECT"),
         QStringLiteral("00"), QStringLiteral("select 1"), QStringLiteral("VQ35SELECT")},
        {QStringLiteral("VQ35ORDERB01中文\t"), QStringLiteral("VQ35"), QStringLiteral("ORDERB"), QStringLiteral("01"),
         QStringLiteral("中文\t"), QStringLiteral("VQ35ORDERB")},
        {QStringLiteral("VQ35SEL"), QStringLiteral("VQ35"), QStringLiteral("SEL"), QString(), QString(),
         QStringLiteral("VQ35SEL")},
        {QStringLiteral("VQ35SELECT0 "), QStringLiteral("VQ35"), QStringLiteral("SELECT"), QStringLiteral("0 "), QString(),
         QStringLiteral("VQ35SELECT")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        const Envelope e = Envelope::split(c.request);
        EXPECT_EQ(e.systemCode, c.system);
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.subCode, c.sub);
        EXPECT_EQ(e.body, c.body);
        EXPECT_EQ(e.header, c.header);
    }
}

TEST(EnvelopeTest, TrimmingRemovesSpacesOnlyNeverTabs) {
    // Only ' ' is removed at either end; an edge tab stops the trim, so "\t a \t" comes back
    // unchanged, and all spaces gives an empty string.
    EXPECT_EQ(trimSpaces(QStringLiteral("  a\tb\t  ")), QStringLiteral("a\tb\t"));
    EXPECT_EQ(trimSpaces(QStringLiteral("\t a \t")), QStringLiteral("\t a \t"));
    EXPECT_EQ(trimSpaces(QStringLiteral("   ")), QString());
}

}  // namespace
