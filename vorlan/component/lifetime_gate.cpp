// LifetimeGate: commands counted against replacements that queue them.
#include "component/lifetime_gate.h"

#include <condition_variable>
#include <mutex>

namespace {

struct GateState {
    std::mutex mutex;  // guards every member
    std::condition_variable changed;
    int commands = 0;             // holds live: commands and leases
    int replacementsWaiting = 0;  // replacements waiting for the commands to end
    bool replacing = false;       // a replacement has the component
};

GateState gate;

// Holds of the calling thread (commands it is inside, a lease it wears). Trivially
// destructible on purpose: a thread-local with a destructor would keep the library loaded
// until every thread that ever called it has ended.
thread_local int depth = 0;

void Hold() {
    std::lock_guard<std::mutex> lock(gate.mutex);
    ++gate.commands;
}

void Drop() {
    std::lock_guard<std::mutex> lock(gate.mutex);
    if (--gate.commands == 0)
        gate.changed.notify_all();
}

}  // namespace

LifetimeGate::Command::Command(Entry entry) {
    if (depth > 0) {
        // Inside a command in progress: a replacement waits for that one, so this call
        // must not wait for the replacement.
        Hold();
    } else {
        std::unique_lock<std::mutex> lock(gate.mutex);
        gate.changed.wait(lock, [entry] {
            return !gate.replacing && (entry == Entry::Urgent || gate.replacementsWaiting == 0);
        });
        ++gate.commands;
    }
    ++depth;
}

LifetimeGate::Command::~Command() {
    --depth;
    Drop();
}

LifetimeGate::Lease::Lease() : held(depth > 0) {
    if (held)
        Hold();
}

LifetimeGate::Lease::~Lease() {
    Release();
}

void LifetimeGate::Lease::Release() {
    if (!held)
        return;
    held = false;
    Drop();
}

LifetimeGate::Lease::Wearer::Wearer(const Lease& lease) : worn(lease.held) {
    if (worn)
        ++depth;
}

LifetimeGate::Lease::Wearer::~Wearer() {
    if (worn)
        --depth;
}

LifetimeGate::Replacement::Replacement() {
    std::unique_lock<std::mutex> lock(gate.mutex);
    ++gate.replacementsWaiting;
    gate.changed.wait(lock, [] { return !gate.replacing && gate.commands == 0; });
    --gate.replacementsWaiting;
    gate.replacing = true;
}

LifetimeGate::Replacement::~Replacement() {
    std::lock_guard<std::mutex> lock(gate.mutex);
    gate.replacing = false;
    gate.changed.notify_all();
}

bool LifetimeGate::InsideCommand() {
    return depth > 0;
}
