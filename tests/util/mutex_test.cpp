// Mutex timed lock and MutexLock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "util/mutex.h"

namespace {

using Clock = std::chrono::steady_clock;

// The error text names the file and line of the caller that timed out, here 42, and not those of
// the holder.
TEST(MutexTest, LockTimesOutWhileAnotherThreadHoldsIt) {
    Mutex mutex;
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        mutex.Lock(1, 7, "holder");
        held = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mutex.Unlock();
    });
    // The timed attempt must not begin before the holder has the lock, or it would succeed.
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = Clock::now();
    try {
        mutex.Lock(1, 42, "lockdemo");
        ADD_FAILURE() << "locked a held mutex";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Mutex Locking ErrorFile: lockdemo   Line: 42");
    }
    // The lower bound is a little under the one-second timeout to allow for clock rounding, and
    // the upper one is wide enough for a busy machine.
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 5.0);
    // Must come before the join, because the holder loops until it sees this flag.
    done = true;
    holder.join();
    // Free again: the next lock succeeds at once.
    mutex.Lock(1, 43, "lockdemo");
    EXPECT_EQ(mutex.GetLockLine(), 43);
    mutex.Unlock();
    EXPECT_EQ(mutex.GetLockLine(), 0);
}

TEST(MutexTest, ZeroTimeoutThrowsEvenWhenFree) {
    Mutex mutex;
    EXPECT_THROW(mutex.Lock(0, 1, "zero"), std::runtime_error);
    EXPECT_THROW(MutexLock(mutex, 0, 2), std::runtime_error);
}

TEST(MutexTest, GuardUnlocksOnceAfterAnExplicitUnlock) {
    Mutex mutex;
    {
        MutexLock guard(mutex, 1, 5);
        EXPECT_EQ(mutex.GetLockLine(), 5);
        guard.Unlock();
        guard.Unlock();
        // This lock can succeed only if the guard has really released the mutex.
        mutex.Lock(1, 9, "second holder");
    }  // the guard must not release the second holder's lock
    EXPECT_EQ(mutex.GetLockLine(), 9);
    mutex.Unlock();
}

}  // namespace
