// Work on a thread of its own: Thread (the work) and its manager (starting, cancelling and
// joining the POSIX thread). The owner polls IsFinished() and GetState(); both are atomics,
// so polling from another thread is race-free.
//
// Lifetime: the manager's idle state is the last thing the new thread writes to the manager,
// and finished the last thing it writes to the Thread. An owner may free a detached Thread
// only once the manager is idle again; a joinable one (SetJoinable(true) before start) is
// reaped by join() or by the destructor, which is the safe way for an owner that cannot
// wait for the work to finish on its own.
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

    // Starts the function on a new thread; refused (false) unless the manager is idle.
    bool Execute(void* argument);
    bool Cancel();
    // Joins a joinable thread (one that is still running, or one that has finished but was
    // not reaped yet); returns at once for a detached thread.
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
    // Joins a joinable thread that was not reaped, so the thread never outlives its manager.
    ~ThreadPhoManagerLinux() override;

  protected:
    bool StartThread(void* argument) override;
    bool CancelThread() override;
    void WaitForThreadCompletion() override;
    // Returns (does not call pthread_exit): unwinding a C++ thread with pthread_exit is
    // unsafe with destructors on the stack, and PhoWrapper's return ends the thread anyway.
    void ThreadExitEvent(void* result) override {}

  private:
    void Join();

    pthread_t handle;
    bool joinPending = false;  // a joinable thread was created and not joined yet
};

class VORLAN_EXPORT Thread {
  public:
    Thread();
    virtual int run() = 0;
    // Joins a joinable thread first. A derived class whose run() uses its own members must
    // join in its own destructor, before those members go.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool start();
    void cancel();
    void go();
    // Waits for a joinable thread to end; returns at once for a detached or unstarted one.
    void join();
    // Takes effect at the next start(); threads are detached by default.
    void SetJoinable(bool on) { joinable = on; }
    bool IsFinished() const { return finished.load(); }
    ThreadPhoManager* GetManager() const { return manager; }

  protected:
    std::atomic<bool> finished;
    ThreadPhoManager* manager;
    bool joinable = false;
};

VORLAN_EXPORT void* spawner(void* object);
VORLAN_EXPORT int GetThreadID();
