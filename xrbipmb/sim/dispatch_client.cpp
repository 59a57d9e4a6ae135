/*
 * Runs transactions one at a time on a single worker thread: a caller queues a pointer to its own
 * Job and sleeps until the worker marks it done. The mutex mutex_ guards the queue, the state
 * flags and the handler, while lifecycle_ keeps Start and Stop from overlapping and is taken first
 * where both are held. Start reads the environment and the rack model before it creates the
 * worker. Statistics are written only after the worker is joined, so they need no lock.
 */
#include "dispatch_client.h"

#include <sys/stat.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bounded_read.h"
#include "base/file_replace.h"
#include "model_parser.h"

namespace xrbipmb {

namespace {

constexpr int kBusDied = 1;  // termination reason when the bus stops by itself

// An empty variable counts as unset, so callers need not test for an empty string.
const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Far above any real rack model (a full rack of 12 chassis is under 100 KB).
constexpr size_t kMaxRackModelBytes = 4 * 1024 * 1024;

}  // namespace

DispatchClient& DispatchClient::Instance() {
    static DispatchClient client;
    return client;
}

DispatchClient::~DispatchClient() {
    // At process exit the worker ends without calling back: the handler's code may
    // already be gone.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = true;
        running_ = false;
        wake_.notify_all();
    }
    if (worker_.joinable())
        worker_.join();
}

// The simulation is handed over only at the very end, and Start passes locals, so a failure leaves
// the client's own members untouched.
bool DispatchClient::Configure(std::unique_ptr<Simulation>* simulation, Settings* settings) {
    std::string text = kDefaultRackXml;
    std::string source = "built-in default rack";
    if (const char* path = Env("XRBIPMB_RACK")) {
        source = path;
        const base::BoundedRead read = base::ReadFileUpTo(path, kMaxRackModelBytes, text);
        if (read != base::BoundedRead::kRead) {
            // A file over the limit is not a system error and sets no errno of its own, so EFBIG
            // supplies the message.
            const int error = read == base::BoundedRead::kTooLarge ? EFBIG : errno;
            std::fprintf(stderr, "xrbipmb: %s: cannot read the rack model: %s\n", path,
                         std::strerror(error));
            return false;
        }
    }
    RackModel model;
    std::string error;
    if (!ParseRackModel(text, source, &model, &error)) {
        std::fprintf(stderr, "xrbipmb: %s\n", error.c_str());
        return false;
    }
    for (const Fault& f : model.faults) {
        if (f.type == FaultType::StartFailure ||
            (f.type == FaultType::Operation && f.operation == "start_dispatch_client")) {
            std::fprintf(stderr,
                         "xrbipmb: %s: the model's fault stops the dispatch client from starting\n",
                         source.c_str());
            return false;
        }
        // If the model holds several such faults, the last one sets the count.
        if (f.type == FaultType::BusDies)
            settings->dieAfter = f.after;
    }
    settings->busKbps = model.busKbps;
    if (const char* kbps = Env("XRBIPMB_BUS_KBPS")) {
        char* end = nullptr;
        const long value = std::strtol(kbps, &end, 10);
        // Zero is accepted and means no delays. A number too large for long comes back clamped
        // from strtol, so the range test rejects it too.
        if (*end != '\0' || value < 0 || value > 100000) {
            std::fprintf(stderr, "xrbipmb: XRBIPMB_BUS_KBPS=%s is not a speed in kbit/s\n", kbps);
            return false;
        }
        settings->busKbps = static_cast<int>(value);
    }
    const char* trace = Env("XRBIPMB_TRACE");
    settings->trace = trace != nullptr && std::strcmp(trace, "1") == 0;
    if (const char* stats = Env("XRBIPMB_STATS"))
        settings->statsPath = stats;
    std::string folder;
    if (const char* dir = Env("XRBIPMB_EEPROM_DIR")) {
        folder = dir;
        // An existing folder is fine, but mkdir creates only the last part of the path, so its
        // parents must exist.
        if (mkdir(dir, 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "xrbipmb: cannot create EEPROM folder %s: %s\n", dir,
                         std::strerror(errno));
            return false;
        }
    }
    *simulation = std::make_unique<Simulation>(std::move(model), EepromStore(folder));
    return true;
}

int DispatchClient::Start(xrb_termination_handler handler) {
    std::lock_guard<std::mutex> life(lifecycle_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_)
            return 0;
    }
    if (worker_.joinable()) {
        // The bus died by itself earlier: finish that session before a new one.
        worker_.join();
        WriteStats();
        simulation_.reset();
        std::lock_guard<std::mutex> lock(mutex_);
        // The system may reuse the id of a joined thread; a stale one could make Run and Stop turn
        // away an unrelated caller.
        workerId_ = std::thread::id();
    }
    std::unique_ptr<Simulation> simulation;
    Settings settings;
    if (!Configure(&simulation, &settings))
        return -1;
    // No worker exists and running_ is false, so nothing else uses these members and they can be
    // replaced without mutex_.
    simulation_ = std::move(simulation);
    settings_ = settings;
    stats_ = Stats();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = true;
        stopRequested_ = false;
        diedByItself_ = false;
        handler_ = handler;
        try {
            worker_ = std::thread(&DispatchClient::Work, this);
        } catch (...) {
            running_ = false;  // no worker: the client did not start
            throw;
        }
        // Set under the same lock that the new worker needs before its first job, so the handler
        // cannot run on the worker before its id is known.
        workerId_ = worker_.get_id();
    }
    return 0;
}

int DispatchClient::Stop() {
    {
        // The termination handler runs on the worker, which cannot join itself.
        std::lock_guard<std::mutex> lock(mutex_);
        // Tested before lifecycle_ is taken: another thread may hold that lock while it joins this
        // very worker, and waiting for it here would deadlock.
        if (std::this_thread::get_id() == workerId_)
            return -1;
    }
    std::lock_guard<std::mutex> life(lifecycle_);
    // The worker stays joinable after the bus has died by itself, so a Stop then still writes the
    // statistics, cleans up and returns 0.
    if (!worker_.joinable())
        return -1;
    bool died;
    xrb_termination_handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = true;
        running_ = false;
        // Callers still in the queue get -1 now; a job the worker has already taken runs to its
        // end and keeps its own result.
        FailQueuedLocked();
        wake_.notify_all();
        died = diedByItself_;
        handler = handler_;
    }
    worker_.join();
    WriteStats();
    simulation_.reset();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        workerId_ = std::thread::id();
    }
    // The handler hears of each session's end once: from the worker with 1 if the bus died,
    // otherwise here with 0. It runs with lifecycle_ held, so it must not call Start or Stop.
    if (!died && handler != nullptr)
        handler(0);
    return 0;
}

int DispatchClient::Run(const char* operation, const TransactionWork& work) {
    Job job{operation, &work};
    std::unique_lock<std::mutex> lock(mutex_);
    // A transaction from the worker itself (the termination handler) would wait forever.
    if (!running_ || std::this_thread::get_id() == workerId_)
        return -1;
    // The queue holds the address of a local variable, which is valid because Run does not return
    // until the job is done.
    queue_.push_back(&job);
    wake_.notify_one();
    done_.wait(lock, [&] { return job.done; });
    return job.result;
}

// The caller must hold mutex_: no waiting thread can wake and destroy its Job until the lock is
// released, and by then the queue no longer points to it.
void DispatchClient::FailQueuedLocked() {
    for (Job* job : queue_) {
        job->result = -1;
        job->done = true;
    }
    queue_.clear();
    done_.notify_all();
}

void DispatchClient::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopRequested_ || !queue_.empty(); });
        // Checked before the queue, so jobs left at a stop fail instead of running.
        if (stopRequested_) {
            FailQueuedLocked();
            return;
        }
        Job* job = queue_.front();
        queue_.pop_front();
        // Released while the job runs, so that others can queue work and Stop can set its flags.
        lock.unlock();
        Execute(*job);
        lock.lock();
        // Execute has already counted this job: with dieAfter at 3, the third operation completes,
        // its caller gets the real result, and the bus dies after it. Zero means it does not die.
        const bool dies = settings_.dieAfter > 0 &&
                          stats_.operations >= static_cast<uint64_t>(settings_.dieAfter);
        if (dies) {
            // The bus is gone before the last caller hears back, so whoever sees a
            // failure next also finds the handler already told.
            running_ = false;
            stopRequested_ = true;
            diedByItself_ = true;
            FailQueuedLocked();
            const xrb_termination_handler handler = handler_;
            // Called without the lock, so a handler that tries a transaction gets -1 from Run
            // instead of blocking on mutex_.
            lock.unlock();
            if (handler != nullptr)
                handler(kBusDied);
            lock.lock();
        }
        // Once the lock is released after this, the caller may destroy the job, so it must not be
        // touched again.
        job->done = true;
        done_.notify_all();
        if (dies)
            return;
    }
}

// Runs on the worker without mutex_; the counters are safe to change because Start and WriteStats
// touch them only when no worker is alive.
void DispatchClient::Execute(Job& job) {
    Transaction t;
    t.operation = job.operation;
    job.result = (*job.work)(*simulation_, t);

    const BusCost& cost = t.meter.cost();
    // With no speed set, the bus time is still counted at the nominal 100 kbit/s, though nobody
    // waits for it: 128 bytes give 128 * 9 * 1000 / 100 = 11520 microseconds.
    const int kbps = settings_.busKbps > 0 ? settings_.busKbps : kNominalKbps;
    const uint64_t micros = BusMicros(cost.bytes, kbps);
    stats_.operations += 1;
    stats_.messages += cost.messages;
    stats_.bytes += cost.bytes;
    stats_.micros += micros;
    stats_.byOperation[job.operation] += 1;
    if (settings_.trace) {
        std::fprintf(stderr, "xrbipmb: %s %s req=%zu resp=%zu msgs=%llu result=%d\n", job.operation,
                     t.route.c_str(), t.meter.request_bytes(), t.meter.response_bytes(),
                     static_cast<unsigned long long>(cost.messages), job.result);
    }
    // Sleeping on the worker holds back the queued jobs as well as this caller, as a single shared
    // bus would.
    if (settings_.busKbps > 0 && micros > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
    }
}

void DispatchClient::WriteStats() const {
    if (settings_.statsPath.empty())
        return;
    std::string text;
    const auto line = [&text](const std::string& key, unsigned long long value) {
        text += key + " " + std::to_string(value) + "\n";
    };
    line("operations", stats_.operations);
    line("messages", stats_.messages);
    line("bus_bytes", stats_.bytes);
    line("bus_time_us", stats_.micros);
    line("bus_kbps",
         static_cast<unsigned long long>(settings_.busKbps > 0 ? settings_.busKbps : kNominalKbps));
    line("bus_sleeps", settings_.busKbps > 0 ? 1 : 0);
    for (const auto& entry : stats_.byOperation)
        line("op_" + entry.first, entry.second);
    // Replaced whole, as the EEPROM images are: a reader never sees half the lines, and a
    // link put at the path is followed only to a regular file.
    base::ReplaceRules rules;
    rules.temporaryPrefix = ".xrbs-";
    std::string why;
    const bool written = base::ReplaceFile(settings_.statsPath, rules, text.data(), text.size(),
                                           why) != base::Replaced::kNo;
    // A failed write is only reported; it does not change what Stop returns.
    if (!written)
        std::fprintf(stderr, "xrbipmb: cannot write statistics to %s (%s)\n",
                     settings_.statsPath.c_str(), why.c_str());
}

}  // namespace xrbipmb
