// When a cancel may be sent. The component clears a test's cancel flag as the run begins,
// which is after the "Test Started" event, so a Ctrl-C pressed in between would be lost
// while vexhost says it is cancelling. The cancel therefore waits for the run's first
// progress update (sent once the flag is cleared), or gives up when the command ends without
// one (a run answered blocked never begins).
#pragma once

#include <condition_variable>
#include <mutex>

class RunStart {
  public:
    // A progress update of the command arrived.
    void Begun() {
        std::lock_guard<std::mutex> lock(mutex);
        begun = true;
        changed.notify_all();
    }
    // The command returned.
    void Ended() {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        changed.notify_all();
    }
    // Waits for either; true when the run began and the command has not returned.
    bool WaitUntilBegun() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return begun || ended; });
        return begun && !ended;
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    bool begun = false;
    bool ended = false;
};
