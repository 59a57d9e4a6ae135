// The dispatch client of the IPMI library: start reads the rack file and opens the
// sessions; every operation runs on its caller's thread while the client runs; stop
// (or unloading the library) closes everything on the event thread and leaves nothing
// behind.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>

#include "ipmi_rack.h"

namespace xrbipmb {
namespace ipmi {

class DispatchClient {
  public:
    static DispatchClient& Instance();
    ~DispatchClient();

    int Start(xrb_termination_handler handler);
    int Stop();

    // Runs `work` on the rack while the client runs; -1 when it does not.
    template <typename Work>
    int WithRack(Work work) {
        std::shared_lock<std::shared_mutex> lock(lifecycle_);
        return rack_ ? work(*rack_) : -1;
    }

  private:
    DispatchClient() = default;
    int StopLocked(bool callHandler);

    std::shared_mutex lifecycle_;  // start and stop exclusive; operations shared
    std::unique_ptr<IpmiRack> rack_;
    EventLoop* loop_ = nullptr;
    xrb_termination_handler handler_ = nullptr;
};

}  // namespace ipmi
}  // namespace xrbipmb
