#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "net/short_requests_first.h"

using tcpsrv::ShortRequestsFirst;

// A request counts as short until it ends or turns long, and only once.
TEST(ShortRequestsFirst, CountsRequestsUntilTheyEndOrTurnLong) {
    ShortRequestsFirst gate;
    {
        ShortRequestsFirst::Running first(gate);
        std::optional<ShortRequestsFirst::Running> second(std::in_place, gate);
        EXPECT_EQ(gate.shortRunning(), 2);
        first.turnLong();
        first.turnLong();
        EXPECT_TRUE(first.isLong());
        EXPECT_EQ(gate.shortRunning(), 1);
        second.reset();
        EXPECT_EQ(gate.shortRunning(), 0);
    }
    EXPECT_EQ(gate.shortRunning(), 0);
}

// A long reply goes on once the short requests are done, and after a bounded wait even when
// they are not; a short request never waits.
TEST(ShortRequestsFirst, ALongReplyWaitsForShortOnesOnlySoLong) {
    ShortRequestsFirst gate;
    ShortRequestsFirst::Running longReply(gate);
    longReply.turnLong();
    longReply.giveWay();  // nothing short is running

    std::optional<ShortRequestsFirst::Running> shortOne(std::in_place, gate);
    ShortRequestsFirst::Running another(gate);
    another.giveWay();  // short requests do not give way
    another.turnLong();
    longReply.giveWay();  // the short one runs on: the wait ends by itself

    // Waiting on another thread while the short one ends.
    std::promise<void> waiting;
    auto waited = std::async(std::launch::async, [&] {
        waiting.set_value();
        longReply.giveWay();
    });
    waiting.get_future().wait();
    shortOne.reset();
    waited.get();
    EXPECT_EQ(gate.shortRunning(), 0);
}
