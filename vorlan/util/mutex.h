// A POSIX mutex with a polling, timed lock that says where it failed, and its scope guard.
#pragma once

#include <pthread.h>

#include "vorlan/export.h"

class VORLAN_EXPORT Mutex {
  public:
    Mutex();
    Mutex(const Mutex& other);
    Mutex& operator=(const Mutex&) = delete;
    ~Mutex();
    // Up to timeoutSeconds * 100 non-blocking attempts 10 ms apart; throws
    // std::runtime_error("Mutex Locking ErrorFile: %s   Line: %d") on time-out.
    void Lock(unsigned int timeoutSeconds, int line, const char* file);
    void Unlock();
    int GetLockLine() const { return lockLine; }

  private:
    pthread_mutex_t* mutex;
    int lockLine;
};

class VORLAN_EXPORT MutexLock {
  public:
    MutexLock(Mutex& mutex, unsigned int timeoutSeconds, int line);
    ~MutexLock();
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
    void Unlock();

  private:
    Mutex* mutex;
    bool locked;
};
