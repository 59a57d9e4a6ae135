// DeviceActivity: live uses of the devices against their replacement, without waiting.
#include "component/device_activity.h"

namespace {
constexpr char kBusy[] = "Component is busy";

// "running: rack0 RackLEDTest, rack0 UIDTest": each label once (a run and its prompt share
// one), in name order.
std::string RunningDetail(const std::multiset<std::string>& uses) {
    std::string detail = "running: ";
    const std::string* previous = nullptr;
    for (const std::string& label : uses) {
        // The multiset is ordered, so equal labels are neighbours and comparing with the previous
        // one is enough to drop repeats.
        if (previous != nullptr && *previous == label)
            continue;
        if (previous != nullptr)
            detail += ", ";
        detail += label;
        previous = &label;
    }
    return detail;
}
}  // namespace

const char DeviceActivity::kReplacingDetail[] = "identification in progress";

BusyError::BusyError(const std::string& detail) : VexError(kBusy, detail) {}

DeviceActivity::Use::Use(DeviceActivity& activity, const std::string& label) : activity(activity) {
    std::lock_guard<std::mutex> lock(activity.mutex);
    // A constructor that throws never gets its destructor run, so a refused use leaves no entry
    // behind and has none to erase.
    if (activity.replacing)
        throw BusyError(kReplacingDetail);
    entry = activity.uses.insert(label);
}

DeviceActivity::Use::~Use() {
    std::lock_guard<std::mutex> lock(activity.mutex);
    // Erasing by iterator removes this use's entry alone. Erasing by label would also remove
    // others that share it, and a Replacement could then start under a live use.
    activity.uses.erase(entry);
}

DeviceActivity::Replacement::Replacement(DeviceActivity& activity) : activity(activity) {
    std::lock_guard<std::mutex> lock(activity.mutex);
    if (activity.replacing)
        throw BusyError(kReplacingDetail);
    if (!activity.uses.empty())
        throw BusyError(RunningDetail(activity.uses));
    // The flag outlasts the lock: until the destructor clears it, new uses are refused rather than
    // made to wait.
    activity.replacing = true;
}

DeviceActivity::Replacement::~Replacement() {
    std::lock_guard<std::mutex> lock(activity.mutex);
    activity.replacing = false;
}
