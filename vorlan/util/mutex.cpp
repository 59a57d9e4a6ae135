// Mutex and MutexLock: a polling, timed lock that names where it gave up.
#include "util/mutex.h"

#include <stdexcept>

#include "vex/strings.h"
#include "vex/timing.h"

namespace {
// The two constants multiply to 1000 ms, which keeps timeoutSeconds in seconds.
constexpr unsigned int kAttemptsPerSecond = 100;
constexpr unsigned int kAttemptIntervalMs = 10;

pthread_mutex_t* NewMutex() {
    auto* mutex = new pthread_mutex_t;
    if (pthread_mutex_init(mutex, nullptr) != 0) {
        delete mutex;
        return nullptr;  // locking and unlocking then do nothing
    }
    return mutex;
}
}  // namespace

Mutex::Mutex() : mutex(NewMutex()), lockLine(0) {}

// A copy gets its own unlocked mutex, so holding one does not block the other.
Mutex::Mutex(const Mutex& other) : mutex(NewMutex()), lockLine(other.lockLine) {}

Mutex::~Mutex() {
    if (mutex == nullptr)
        return;
    pthread_mutex_destroy(mutex);
    delete mutex;
}

void Mutex::Lock(unsigned int timeoutSeconds, int line, const char* file) {
    if (mutex == nullptr)
        return;
    // 5 seconds give 500 attempts; 0 gives none, and Lock throws even if the mutex is free.
    const unsigned int attempts = timeoutSeconds * kAttemptsPerSecond;
    for (unsigned int attempt = 0; attempt < attempts; ++attempt) {
        // A thread that already holds the mutex fails here too, and times out.
        if (pthread_mutex_trylock(mutex) == 0) {
            lockLine = line;
            return;
        }
        SleepMS(kAttemptIntervalMs);
    }
    throw std::runtime_error(strprintf("Mutex Locking ErrorFile: %s   Line: %d",
                                       file != nullptr ? file : "(unknown)", line));
}

void Mutex::Unlock() {
    if (mutex == nullptr)
        return;
    // Cleared while still held, or it could wipe the line the next holder records.
    lockLine = 0;
    pthread_mutex_unlock(mutex);
}

MutexLock::MutexLock(Mutex& mutex, unsigned int timeoutSeconds, int line)
    : mutex(&mutex), locked(false) {
    mutex.Lock(timeoutSeconds, line, nullptr);
    locked = true;
}

MutexLock::~MutexLock() {
    Unlock();
}

void MutexLock::Unlock() {
    if (mutex == nullptr || !locked)
        return;
    // A later call, such as the destructor's after an early Unlock, then releases nothing.
    locked = false;
    mutex->Unlock();
}
