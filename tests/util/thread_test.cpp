// Thread and its manager: refusing a second start, detached and joinable completion, and a
// body that throws.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "util/thread.h"

namespace {

using std::chrono::milliseconds;

// A thread body that waits until released.
class GatedThread : public Thread {
  public:
    ~GatedThread() override { join(); }
    int run() override {
        entered = true;
        while (!released)
            std::this_thread::sleep_for(milliseconds(1));
        ++runs;
        if (throws)
            throw std::runtime_error("lost");
        return 0;
    }
    std::atomic<bool> entered{false}, released{false};
    std::atomic<int> runs{0};
    bool throws = false;
};

bool WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i)
        std::this_thread::sleep_for(milliseconds(1));
    return done();
}

TEST(ThreadTest, ExecuteWhileRunningIsRefused) {
    GatedThread thread;
    thread.SetJoinable(true);
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(WaitUntil([&] { return thread.entered.load(); }));
    EXPECT_EQ(thread.GetManager()->GetState(), ThreadPhoManager::Running);
    EXPECT_FALSE(thread.GetManager()->Execute(&thread));
    EXPECT_FALSE(thread.start());
    thread.released = true;
    thread.join();
    EXPECT_TRUE(thread.IsFinished());
    EXPECT_EQ(thread.GetManager()->GetState(), ThreadPhoManager::Idle);
    EXPECT_EQ(thread.runs, 1);
}

TEST(ThreadTest, DetachedThreadIsNeverWaitedFor) {
    GatedThread thread;  // detached by default
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(WaitUntil([&] { return thread.entered.load(); }));
    thread.GetManager()->WaitForCompletion();  // returns at once
    EXPECT_FALSE(thread.IsFinished());
    thread.released = true;
    // The owner of a detached thread may free it once the manager is idle again.
    ASSERT_TRUE(
        WaitUntil([&] { return thread.GetManager()->GetState() == ThreadPhoManager::Idle; }));
    EXPECT_TRUE(thread.IsFinished());
}

TEST(ThreadTest, BodyThatThrowsLeavesItUnfinishedButIdle) {
    GatedThread thread;
    thread.SetJoinable(true);
    thread.throws = true;
    thread.released = true;
    ASSERT_TRUE(thread.start());
    thread.join();
    EXPECT_FALSE(thread.IsFinished());
    EXPECT_EQ(thread.GetManager()->GetState(), ThreadPhoManager::Idle);
    // Idle again, so it may be started once more.
    thread.throws = false;
    ASSERT_TRUE(thread.start());
    thread.join();
    EXPECT_TRUE(thread.IsFinished());
}

TEST(ThreadTest, AttributesAndIdleManager) {
    ThreadPhoManager* manager = ThreadPhoManager::Create(nullptr);
    EXPECT_TRUE(manager->GetAttr(ThreadPhoManager::Detached));
    manager->SetAttr(ThreadPhoManager::AllClear, false);  // keeps the detached bit
    EXPECT_TRUE(manager->GetAttr(ThreadPhoManager::Detached));
    manager->SetAttr(ThreadPhoManager::Detached, false);
    EXPECT_FALSE(manager->GetAttr(ThreadPhoManager::Detached));
    EXPECT_FALSE(manager->Cancel());  // idle: nothing to cancel
    // Without a function nothing starts, and the manager stays usable.
    EXPECT_FALSE(manager->Execute(nullptr));
    EXPECT_EQ(manager->GetState(), ThreadPhoManager::Idle);
    delete manager;
}

}  // namespace
