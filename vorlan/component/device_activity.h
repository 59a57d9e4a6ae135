// DeviceActivity: the exclusion between commands that use the component's devices and the
// identification that purges and refills them. Neither side ever waits for the other: a
// command that cannot go ahead is refused at once with a BusyError, so an identification
// cannot hang behind a test that waits for the operator, and a run or cancel cannot queue
// behind an identification. No lock is held while a command works, so its events may
// re-enter the component on the same thread without deadlock.
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "vex/errors.h"

// The refusal: "Component is busy", with what keeps the component busy as the detail. It is
// not a failure of the component: the dispatcher answers it without an "Error" event (which
// could wait for a callback held by a prompt) and without the failure marker.
class BusyError : public VexError {
  public:
    explicit BusyError(const std::string& detail);
};

class DeviceActivity {
  public:
    // A command that uses the devices for its whole length (a run, a diagnosis, a device
    // action, a prompt), listed under its label ("rack0 RackLEDTest") while it lasts.
    // Refused while the devices are being replaced.
    class Use {
      public:
        Use(DeviceActivity& activity, const std::string& label);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

      private:
        DeviceActivity& activity;
        std::multiset<std::string>::iterator entry;
    };

    // The devices being purged and replaced (identification). Refused while any use is live
    // (the detail names them) or another replacement is under way.
    class Replacement {
      public:
        explicit Replacement(DeviceActivity& activity);
        ~Replacement();
        Replacement(const Replacement&) = delete;
        Replacement& operator=(const Replacement&) = delete;

      private:
        DeviceActivity& activity;
    };

    // Runs a short action that only reads the devices and never sends an event (a cancel),
    // with replacement held off for its length; refused while the devices are being
    // replaced. Uses do not hold it off, so a cancel reaches a running test at once.
    template <typename Action>
    auto WithDevicesHeld(Action&& action) {
        std::lock_guard<std::mutex> lock(mutex);
        if (replacing)
            throw BusyError(kReplacingDetail);
        return action();
    }

  private:
    static const char kReplacingDetail[];

    std::mutex mutex;
    std::multiset<std::string> uses;
    bool replacing = false;
};
