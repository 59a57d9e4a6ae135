// The dispatch client: one worker thread that carries transactions one at a time, as a
// bus does. Callers on any thread submit a transaction and wait for its result.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "simulation.h"
#include "xrbipmb/xrbipmb.h"

namespace xrbipmb {

using TransactionWork = std::function<int(Simulation&, Transaction&)>;

class DispatchClient {
  public:
    static DispatchClient& Instance();
    ~DispatchClient();

    // Reads the model and saved EEPROMs, starts the worker; 0 when running.
    int Start(xrb_termination_handler handler);
    // Stops the worker, writes the statistics, calls the handler with 0.
    int Stop();
    // Runs `work` as one transaction; -1 when the client is not running.
    int Run(const char* operation, const TransactionWork& work);

  private:
    struct Job {
        const char* operation;
        const TransactionWork* work;
        int result = -1;
        bool done = false;
    };
    struct Settings {
        int busKbps = 0;
        bool trace = false;
        std::string statsPath;
        long dieAfter = 0;
    };
    struct Stats {
        uint64_t operations = 0, messages = 0, bytes = 0, micros = 0;
        std::map<std::string, uint64_t> byOperation;
    };

    DispatchClient() = default;
    bool Configure(std::unique_ptr<Simulation>* simulation, Settings* settings);
    void Work();
    void Execute(Job& job);
    void FailQueuedLocked();
    void FinishLocked(std::unique_lock<std::mutex>& lock);
    void WriteStats() const;

    std::mutex lifecycle_;  // serialises Start and Stop
    std::mutex mutex_;      // guards the fields below
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job*> queue_;
    bool running_ = false;
    bool stopRequested_ = false;
    bool diedByItself_ = false;
    std::thread::id workerId_;  // worker_ itself is touched only under lifecycle_
    xrb_termination_handler handler_ = nullptr;
    std::thread worker_;

    // Owned by the worker while it runs; read by Stop after joining it.
    std::unique_ptr<Simulation> simulation_;
    Settings settings_;
    Stats stats_;
};

}  // namespace xrbipmb
