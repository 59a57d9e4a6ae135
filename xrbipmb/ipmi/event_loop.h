// The one thread that calls OpenIPMI. The library's set-up (ipmi_init) and shut-down are
// global to the process, so all connections share this thread and its POSIX selector
// (the non-threaded OS handler: nothing else ever enters the library). Other threads
// hand work over through a pipe and wait for their answer themselves.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct os_handler_s;

namespace xrbipmb {
namespace ipmi {

class EventLoop {
  public:
    using Work = std::function<void()>;

    // The shared loop, started by the first caller; nullptr (and why) when it cannot be.
    static EventLoop* Acquire(std::string* error);
    // The last release runs `teardown` on the event thread (closing what is still open),
    // then shuts OpenIPMI down there and ends the thread.
    static void Release(const Work& teardown);

    // Runs `work` on the event thread, soon; false when the loop is ending.
    bool Post(Work work);
    bool OnEventThread() const { return std::this_thread::get_id() == threadId_; }
    // Only on the event thread.
    os_handler_s* os() const { return os_; }
    // Connections being closed, whose OpenIPMI callback is still to come: the last
    // teardown waits for them before shutting OpenIPMI down. Event thread only.
    void CloseStarted() { ++closing_; }
    void CloseFinished() { --closing_; }

    // The process's open descriptors, and close-on-exec for those that are new since
    // `before` (OpenIPMI's epoll and UDP sockets), so the host's children do not inherit
    // them. Event thread only.
    static std::vector<int> OpenDescriptors();
    static void MarkNewDescriptorsCloseOnExec(const std::vector<int>& before);

  private:
    EventLoop() = default;
    bool Start(std::string* error);
    void Stop(const Work& teardown);
    void Run();
    bool SetUp(std::string* error);
    void TearDown();
    void RunPosted();
    static void PipeReady(int fd, void* data, void* id);

    std::thread thread_;
    std::thread::id threadId_;
    os_handler_s* os_ = nullptr;
    void* pipeWatch_ = nullptr;
    int closing_ = 0;
    int pipe_[2] = {-1, -1};

    std::mutex mutex_;  // guards the fields below
    std::condition_variable changed_;
    std::deque<Work> queue_;
    bool ending_ = false;  // no more posts; the thread tears down and ends
    Work teardown_;
    bool ready_ = false;  // set-up finished (setUpError_ empty when it worked)
    std::string setUpError_;
};

}  // namespace ipmi
}  // namespace xrbipmb
