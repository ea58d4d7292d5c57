#include <gtest/gtest.h>

#include <pthread.h>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/joining_thread_pool.h"

using tcpsrv::platform::JoiningThreadPool;

namespace {

// What a thread's own end does after its last task: thread-local objects and the data a
// library keeps per thread (a pthread key with a destructor, as OpenSSL's), each slow here
// so that an end that does not wait for them shows.
std::atomic<int> ended{0};

struct SlowThreadLocal {
    ~SlowThreadLocal() {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++ended;
    }
};

void slowThreadData(void*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ++ended;
}

TEST(JoiningThreadPool, EndsAfterTheEndOfEveryThreadThatRanATask) {
    pthread_key_t key;
    ASSERT_EQ(pthread_key_create(&key, slowThreadData), 0);
    ended = 0;
    constexpr int kThreads = 4;
    {
        JoiningThreadPool pool;
        pool.setMaxThreadCount(kThreads);
        std::atomic<int> waiting{kThreads};
        for (int i = 0; i < kThreads; ++i) {
            pool.start([&waiting, key] {
                thread_local SlowThreadLocal local;
                pthread_setspecific(key, &local);
                // Every task holds its thread until all run, so each has a thread of its own.
                --waiting;
                while (waiting > 0) std::this_thread::yield();
            });
        }
    }
    EXPECT_EQ(ended, 2 * kThreads);
    pthread_key_delete(key);
}

}  // namespace
