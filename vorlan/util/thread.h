// Work on a thread of its own: Thread (the work) and its manager (starting, cancelling and
// joining the POSIX thread). The owner polls IsFinished() and GetState(); both are atomics,
// so polling from another thread is race-free.
#pragma once

#include <pthread.h>

#include <atomic>

#include "vorlan/export.h"

class VORLAN_EXPORT ThreadPhoManager {
public:
    using ThreadFunction = void* (*)(void*);
    enum Attributes { AllClear = 0, Detached = 1 };
    enum State { Idle = 0, Started = 1, Running = 2 };

    explicit ThreadPhoManager(ThreadFunction function);
    virtual ~ThreadPhoManager();
    ThreadPhoManager(const ThreadPhoManager&) = delete;
    ThreadPhoManager& operator=(const ThreadPhoManager&) = delete;

    // A new POSIX manager for the function; the caller owns it.
    static ThreadPhoManager* Create(ThreadFunction function);

    bool Execute(void* argument);
    bool Cancel();
    void WaitForCompletion();
    int GetState() const { return state.load(); }
    bool GetAttr(int mask) const { return (attributes & mask) != 0; }
    void SetAttr(int mask, bool on);

    // Runs on the new thread.
    static void* PhoWrapper(void* manager);

protected:
    virtual bool StartThread(void* argument) = 0;
    virtual bool CancelThread() = 0;
    virtual void WaitForThreadCompletion() = 0;
    virtual void ThreadExitEvent(void* result) {}

    ThreadFunction function;
    std::atomic<int> state;
    void* argument;
    int attributes;
};

class VORLAN_EXPORT ThreadPhoManagerLinux : public ThreadPhoManager {
public:
    explicit ThreadPhoManagerLinux(ThreadFunction function);
    ~ThreadPhoManagerLinux() override;

protected:
    bool StartThread(void* argument) override;
    bool CancelThread() override;
    void WaitForThreadCompletion() override;
    // Returns (does not call pthread_exit): unwinding a C++ thread with pthread_exit is
    // unsafe with destructors on the stack, and PhoWrapper's return ends the thread anyway.
    void ThreadExitEvent(void* result) override {}

private:
    pthread_t handle;
    bool hasHandle = false;
};

class VORLAN_EXPORT Thread {
public:
    Thread();
    virtual int run() = 0;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool start();
    void cancel();
    void go();
    bool IsFinished() const { return finished.load(); }
    ThreadPhoManager* GetManager() const { return manager; }

protected:
    std::atomic<bool> finished;
    ThreadPhoManager* manager;
};

VORLAN_EXPORT void* spawner(void* object);
VORLAN_EXPORT int GetThreadID();
