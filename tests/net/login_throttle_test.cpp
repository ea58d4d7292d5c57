// The pace of login attempts per address, on scripted clocks.
#include <gtest/gtest.h>
#include "net/login_throttle.h"

namespace {

using namespace std::chrono_literals;
using tcpsrv::LoginThrottle;

class LoginThrottleTest : public ::testing::Test {
protected:
    // One attempt carried out once its delay is over; returns the delay in whole seconds.
    long attempt(const QString& peer, bool right = false) {
        const LoginThrottle::Admission admission = throttle.admit(peer, steady, clock);
        steady += admission.delay;
        clock = clock.addMSecs(admission.delay.count());
        lastLogged = admission.firstOfPeriod;
        throttle.record(peer, right);
        return long(std::chrono::duration_cast<std::chrono::seconds>(admission.delay).count());
    }

    LoginThrottle throttle;
    LoginThrottle::Steady steady{};
    QDateTime clock = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    bool lastLogged = false;
    const QString a = QStringLiteral("10.0.0.1");
    const QString b = QStringLiteral("10.0.0.2");
};

TEST_F(LoginThrottleTest, ThreeFreeGuessesThenOneSecondDoublingToThirty) {
    const long expected[] = {0, 0, 0, 1, 2, 4, 8, 16, 30, 30, 30};
    int logged = 0;
    for (long delay : expected) {
        EXPECT_EQ(attempt(a), delay);
        logged += lastLogged;
    }
    EXPECT_EQ(logged, 1);  // one log line for the whole period
    EXPECT_EQ(attempt(b), 0);  // other addresses are not concerned
}

TEST_F(LoginThrottleTest, PipelinedAttemptsWaitForTheOnesAheadOfThem) {
    for (int i = 0; i < 3; ++i) attempt(a);
    // Two attempts from two connections of the same address arrive together.
    const LoginThrottle::Admission first = throttle.admit(a, steady, clock);
    const LoginThrottle::Admission second = throttle.admit(a, steady, clock);
    EXPECT_EQ(first.delay, 1s);
    EXPECT_EQ(second.delay, 2s);
    EXPECT_TRUE(first.firstOfPeriod);
    EXPECT_FALSE(second.firstOfPeriod);
}

TEST_F(LoginThrottleTest, ARightPasswordOrAQuarterHourOfQuietStartsAfresh) {
    for (int i = 0; i < 5; ++i) attempt(a);
    EXPECT_EQ(attempt(a, true), 4);  // the right password waits its turn too
    for (int i = 0; i < 3; ++i) EXPECT_EQ(attempt(a), 0);
    EXPECT_EQ(attempt(a), 1);
    EXPECT_TRUE(lastLogged);  // a new period is logged again

    clock = clock.addSecs(14 * 60 + 55);
    EXPECT_EQ(attempt(a), 2);
    clock = clock.addSecs(15 * 60);
    EXPECT_EQ(attempt(a), 0);
    EXPECT_EQ(throttle.failures(a), 1);
}

}  // namespace
