#include "event_loop.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <OpenIPMI/ipmi_posix.h>
#include <OpenIPMI/ipmiif.h>
#include <OpenIPMI/os_handler.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "trace.h"

namespace xrbipmb {
namespace ipmi {

namespace {

std::mutex instanceMutex;  // serialises Acquire and Release
EventLoop* instance = nullptr;
int references = 0;

// OpenIPMI writes its log to standard error unless told otherwise: its lines go to the
// trace instead. Debug lines come in pieces (start, continued, end).
std::string pendingLogLine;  // event thread only

void LogToTrace(os_handler_t*, const char* format, enum ipmi_log_type_e type, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    if (type == IPMI_LOG_DEBUG_START || type == IPMI_LOG_DEBUG_CONT) {
        pendingLogLine += text;
        return;
    }
    if (type == IPMI_LOG_DEBUG_END) {
        pendingLogLine += text;
        Trace("openipmi: %s", pendingLogLine.c_str());
        pendingLogLine.clear();
        return;
    }
    Trace("openipmi: %s", text);
}

bool IsOpenIpmiKind(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    if (S_ISSOCK(st.st_mode)) {
        int type = 0;
        socklen_t length = sizeof(type);
        return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_DGRAM;
    }
    char link[64] = {0};
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(path, link, sizeof(link) - 1);
    return n > 0 && std::strstr(link, "eventpoll") != nullptr;
}

}  // namespace

EventLoop* EventLoop::Acquire(std::string* error) {
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (instance == nullptr) {
        EventLoop* loop = new EventLoop();
        if (!loop->Start(error)) {
            delete loop;
            return nullptr;
        }
        instance = loop;
    }
    ++references;
    return instance;
}

void EventLoop::Release(const Work& teardown) {
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (instance == nullptr || references == 0)
        return;
    if (--references > 0) {
        // Others still use the loop: only this user's part is closed.
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        const bool posted = instance->Post([&] {
            teardown();
            std::lock_guard<std::mutex> l(m);
            done = true;
            cv.notify_all();
        });
        std::unique_lock<std::mutex> l(m);
        if (posted)
            cv.wait(l, [&] { return done; });
        return;
    }
    instance->Stop(teardown);
    delete instance;
    instance = nullptr;
}

bool EventLoop::Start(std::string* error) {
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = std::string("cannot make the event thread's pipe: ") + std::strerror(errno);
        return false;
    }
    try {
        thread_ = std::thread(&EventLoop::Run, this);
    } catch (...) {
        close(pipe_[0]);
        close(pipe_[1]);
        *error = "cannot start the event thread";
        return false;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return ready_; });
    if (!setUpError_.empty()) {
        *error = setUpError_;
        lock.unlock();
        thread_.join();
        close(pipe_[0]);
        close(pipe_[1]);
        return false;
    }
    return true;
}

void EventLoop::Stop(const Work& teardown) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        teardown_ = teardown;
    }
    const char wake = 'x';
    (void)!write(pipe_[1], &wake, 1);
    thread_.join();
    close(pipe_[0]);
    close(pipe_[1]);
}

bool EventLoop::Post(Work work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ending_)
            return false;
        queue_.push_back(std::move(work));
    }
    const char wake = 'x';
    // A full pipe already holds a wake-up: the thread drains the whole queue each time.
    (void)!write(pipe_[1], &wake, 1);
    return true;
}

void EventLoop::PipeReady(int fd, void* data, void*) {
    char bytes[64];
    while (read(fd, bytes, sizeof(bytes)) > 0) {
    }
    static_cast<EventLoop*>(data)->RunPosted();
}

void EventLoop::RunPosted() {
    for (;;) {
        Work work;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty())
                return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
}

bool EventLoop::SetUp(std::string* error) {
    const std::vector<int> before = OpenDescriptors();
    os_ = ipmi_posix_setup_os_handler();
    if (os_ == nullptr) {
        *error = "OpenIPMI's OS handler cannot be set up";
        return false;
    }
    os_->set_log_handler(os_, LogToTrace);
    const int rv = ipmi_init(os_);
    if (rv != 0) {
        os_->free_os_handler(os_);
        os_ = nullptr;
        *error = std::string("OpenIPMI cannot be initialised: ") + std::strerror(rv);
        return false;
    }
    os_hnd_fd_id_t* watch = nullptr;
    if (os_->add_fd_to_wait_for(os_, pipe_[0],
                                reinterpret_cast<os_data_ready_t>(&EventLoop::PipeReady), this,
                                nullptr, &watch) != 0) {
        ipmi_shutdown();
        os_->free_os_handler(os_);
        os_ = nullptr;
        *error = "the event thread cannot watch its pipe";
        return false;
    }
    pipeWatch_ = watch;
    MarkNewDescriptorsCloseOnExec(before);
    return true;
}

void EventLoop::TearDown() {
    if (os_ == nullptr)
        return;
    // Posted work still queued runs first: its callers wait for it.
    RunPosted();
    if (teardown_)
        teardown_();
    // Not from inside a callback: the selector is not entered twice.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (closing_ > 0 && std::chrono::steady_clock::now() < end) {
        struct timeval wait = {0, 20000};
        os_->perform_one_op(os_, &wait);
    }
    os_->remove_fd_to_wait_for(os_, static_cast<os_hnd_fd_id_t*>(pipeWatch_));
    pipeWatch_ = nullptr;
    // The selector frees a removed handler's record on its next turn: without these
    // turns each load of the library would leave one behind.
    for (int turn = 0; turn < 3; ++turn) {
        struct timeval none = {0, 0};
        os_->perform_one_op(os_, &none);
    }
    ipmi_shutdown();
    os_->free_os_handler(os_);
    os_ = nullptr;
}

void EventLoop::Run() {
    threadId_ = std::this_thread::get_id();
    std::string error;
    const bool ok = SetUp(&error);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_ = true;
        setUpError_ = ok ? "" : error;
        changed_.notify_all();
    }
    if (!ok)
        return;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (ending_)
                break;
        }
        struct timeval wait = {1, 0};
        os_->perform_one_op(os_, &wait);
    }
    TearDown();
}

std::vector<int> EventLoop::OpenDescriptors() {
    std::vector<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return fds;
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (*end == '\0' && end != entry->d_name && fd != own)
            fds.push_back(static_cast<int>(fd));
    }
    closedir(dir);
    std::sort(fds.begin(), fds.end());
    return fds;
}

void EventLoop::MarkNewDescriptorsCloseOnExec(const std::vector<int>& before) {
    for (const int fd : OpenDescriptors()) {
        if (std::binary_search(before.begin(), before.end(), fd) || !IsOpenIpmiKind(fd))
            continue;
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0)
            fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

}  // namespace ipmi
}  // namespace xrbipmb
