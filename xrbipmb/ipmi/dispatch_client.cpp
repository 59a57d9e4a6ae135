#include "dispatch_client.h"

#include <chrono>

#include "rack_file.h"
#include "stats.h"
#include "trace.h"

namespace xrbipmb {
namespace ipmi {

DispatchClient& DispatchClient::Instance() {
    static DispatchClient client;
    return client;
}

DispatchClient::~DispatchClient() {
    // Unloaded or exiting while running: close everything, but call nobody back; the
    // handler's code may already be gone.
    std::unique_lock<std::shared_mutex> lock(lifecycle_);
    StopLocked(false);
}

int DispatchClient::Start(xrb_termination_handler handler) {
    std::unique_lock<std::shared_mutex> lock(lifecycle_);
    if (rack_)
        return 0;
    ConfigureTrace();
    const auto start = std::chrono::steady_clock::now();
    TheStats().Reset();
    bool privileged = false;
    const std::string path = RackFilePath(&privileged);
    RackConfig config;
    std::string error;
    if (!LoadRackFile(path, privileged, &config, &error)) {
        Problem("%s", error.c_str());
        return -1;
    }
    EventLoop* loop = EventLoop::Acquire(&error);
    if (loop == nullptr) {
        Problem("%s", error.c_str());
        return -1;
    }
    std::unique_ptr<IpmiRack> rack = IpmiRack::Open(std::move(config), loop);
    if (!rack) {
        EventLoop::Release([] {});
        return -1;
    }
    rack_ = std::move(rack);
    loop_ = loop;
    TheStats().startMicros =
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
    handler_ = handler;
    return 0;
}

int DispatchClient::Stop() {
    std::unique_lock<std::shared_mutex> lock(lifecycle_);
    return StopLocked(true);
}

int DispatchClient::StopLocked(bool callHandler) {
    if (!rack_)
        return -1;
    rack_.reset();  // every link closes its session on the event thread
    EventLoop::Release([] {});
    loop_ = nullptr;
    TheStats().WriteIfAsked();
    const xrb_termination_handler handler = handler_;
    handler_ = nullptr;
    if (callHandler && handler != nullptr)
        handler(0);
    return 0;
}

}  // namespace ipmi
}  // namespace xrbipmb
