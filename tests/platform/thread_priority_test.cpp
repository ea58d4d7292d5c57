#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <future>
#include <thread>

#include "platform/thread_priority.h"

using tcpsrv::platform::BackgroundPriority;

namespace {

int niceOf(pid_t tid) { return getpriority(PRIO_PROCESS, id_t(tid)); }
int threadNice() { return niceOf(gettid()); }

// The thread runs lower only while the object lives, and gets its old priority back after;
// where the process may not take a priority back, nothing changes at all.
TEST(BackgroundPriority, LowersTheThreadWhileItLives) {
    std::thread([] {
        const int before = threadNice();
        for (int round = 0; round < 2; ++round) {  // can be taken again once given back
            {
                BackgroundPriority background;
                if (background.lowered()) EXPECT_GT(threadNice(), before);
                else EXPECT_EQ(threadNice(), before);
            }
            EXPECT_EQ(threadNice(), before);
        }
    }).join();
}

TEST(BackgroundPriority, OtherThreadsKeepTheirs) {
    const pid_t self = gettid();
    const int mine = threadNice();
    std::promise<void> holding, release;
    std::shared_future<void> released = release.get_future().share();
    std::thread worker([&holding, released] {
        BackgroundPriority background;
        holding.set_value();
        released.wait();
    });
    holding.get_future().wait();
    EXPECT_EQ(niceOf(self), mine);
    release.set_value();
    worker.join();
    EXPECT_EQ(threadNice(), mine);
}

}  // namespace
