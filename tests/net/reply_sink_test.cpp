// The reply sink's back-pressure and its write time-out.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "net/reply_sink.h"

using namespace std::chrono_literals;
using tcpsrv::ReplySink;

namespace {

const QByteArray kBig(ReplySink::kMaxPending + 1, 'x');

}  // namespace

TEST(ReplySink, AClientThatTakesNothingEndsTheSendAfterTheTimeOut) {
    std::atomic<int> stalled{0};
    ReplySink sink([](QByteArray) {}, 50ms, [&stalled] { ++stalled; });
    EXPECT_TRUE(sink.sendBytes(kBig));   // fits: nothing is pending yet
    EXPECT_FALSE(sink.sendBytes("more"));  // waits for room that never comes
    EXPECT_EQ(stalled.load(), 1);
    EXPECT_FALSE(sink.connected());
    EXPECT_FALSE(sink.sendBytes("again"));  // a stalled sink stays closed, without waiting again
    EXPECT_EQ(stalled.load(), 1);
}

TEST(ReplySink, ASlowClientThatKeepsTakingIsNotCutOff) {
    std::atomic<bool> stalled{false};
    ReplySink sink([](QByteArray) {}, 200ms, [&stalled] { stalled = true; });
    ASSERT_TRUE(sink.sendBytes(kBig));
    // The socket reports small writes more often than the time-out, for longer than it.
    std::thread reader([&sink] {
        for (int i = 0; i < 8; ++i) {
            std::this_thread::sleep_for(50ms);
            sink.bytesWritten(1);
        }
        sink.bytesWritten(ReplySink::kMaxPending);
    });
    EXPECT_TRUE(sink.sendBytes("after"));
    reader.join();
    EXPECT_FALSE(stalled.load());
}

TEST(ReplySink, ADisconnectWakesAWaitingSender) {
    ReplySink sink([](QByteArray) {}, 60s);
    ASSERT_TRUE(sink.sendBytes(kBig));
    std::thread closer([&sink] {
        std::this_thread::sleep_for(20ms);
        sink.disconnected();
    });
    EXPECT_FALSE(sink.sendBytes("more"));
    closer.join();
}

// The worker pool is told when a sender starts and stops waiting for its client, once per
// wait, whether the wait ends with room or with the time-out.
TEST(ReplySink, WaitHooksFrameEveryWaitForTheClient) {
    std::atomic<int> begins{0}, ends{0};
    ReplySink sink([](QByteArray) {}, 100ms);
    sink.setWaitHooks([&] { ++begins; }, [&] { ++ends; });
    EXPECT_TRUE(sink.sendBytes(kBig));  // room: no wait
    EXPECT_EQ(begins.load(), 0);
    std::thread reader([&sink] {
        std::this_thread::sleep_for(20ms);
        sink.bytesWritten(ReplySink::kMaxPending);
    });
    EXPECT_TRUE(sink.sendBytes(kBig));
    reader.join();
    EXPECT_EQ(begins.load(), 1);
    EXPECT_EQ(ends.load(), 1);
    EXPECT_FALSE(sink.sendBytes("stalls"));  // nothing taken: the time-out ends the wait
    EXPECT_EQ(begins.load(), 2);
    EXPECT_EQ(ends.load(), 2);
}
