// Ctrl-C while a long command runs: the first one asks the watcher thread to cancel (the
// handler only writes a byte to a pipe), the second ends the program at once.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

class CancelWatcher {
  public:
    // Installs the SIGINT handler and starts the thread that calls onCancel.
    explicit CancelWatcher(std::function<void()> onCancel);
    // Stops the thread and restores the previous handler.
    ~CancelWatcher();
    CancelWatcher(const CancelWatcher&) = delete;
    CancelWatcher& operator=(const CancelWatcher&) = delete;

    // Set once Ctrl-C was pressed (read by an operator prompt waiting for input).
    static const std::atomic<bool>& Interrupted();

  private:
    void Watch();

    std::function<void()> onCancel;
    std::thread watcher;
    bool installed = false;
};
