/*
 * Tests formatCount's six-character zero padding and ServerState's guarded values, password hash
 * and generation counter. It also runs concurrent set and get on one guarded value from four
 * threads.
 */
#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

#include "core/server_config.h"
#include "core/server_state.h"

using namespace tcpsrv;

TEST(ServerState, FormatCount) {
    struct Case { qint64 n; const char* text; };
    // Non-negative numbers pad to six digits and longer ones keep all their digits. Below a
    // million in magnitude, a negative fits the sign and its last five digits into six characters,
    // so -123456 gives -23456. The lowest qint64 is formatted without overflow.
    const Case cases[] = {
        {0, "000000"}, {1, "000001"}, {42, "000042"}, {999999, "999999"}, {1000000, "1000000"},
        {123456789, "123456789"}, {-1, "-00001"}, {-99999, "-99999"}, {-123456, "-23456"},
        // a magnitude of a million or more keeps its digits; only the first gives way to the sign
        {-1234567, "-234567"},
        {std::numeric_limits<qint64>::min(), "-223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatCount(c.n), QString::fromLatin1(c.text)) << c.n;
}

TEST(ServerState, GuardedValuesAndPasswordGeneration) {
    ServerState s;
    s.shutDownTime.set(QStringLiteral("23:30"));
    s.orderNoBy.set(QStringLiteral("20110503"));
    EXPECT_EQ(s.shutDownTime.get(), QStringLiteral("23:30"));
    EXPECT_EQ(s.orderNoBy.get(), QStringLiteral("20110503"));

    // Each setPasswordHash raises passwordGeneration by exactly one.
    const unsigned before = s.passwordGeneration();
    s.setPasswordHash(QStringLiteral("h1"));
    EXPECT_EQ(s.passwordHash(), QStringLiteral("h1"));
    EXPECT_EQ(s.passwordGeneration(), before + 1);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&s, t] {
            for (int i = 0; i < 1000; ++i) {
                s.statusMsg.set(QStringLiteral("msg %1 %2").arg(t).arg(i));
                EXPECT_TRUE(s.statusMsg.get().startsWith(QStringLiteral("msg ")));
            }
        });
    for (auto& t : threads) t.join();
}
