// ThreadPhoManager: the operating-system-independent half of starting and reaping a thread.
#include <cxxabi.h>

#include "util/thread.h"

ThreadPhoManager::ThreadPhoManager(ThreadFunction function)
    : function(function), state(Idle), argument(nullptr), attributes(Detached) {}

ThreadPhoManager::~ThreadPhoManager() = default;

ThreadPhoManager* ThreadPhoManager::Create(ThreadFunction function) {
    return new ThreadPhoManagerLinux(function);
}

bool ThreadPhoManager::Execute(void* argument) {
    int expected = Idle;
    if (!state.compare_exchange_strong(expected, Started))
        return false;
    if (StartThread(argument))
        return true;
    // Nothing was created: the manager is idle again and may be used once more.
    state.store(Idle);
    return false;
}

bool ThreadPhoManager::Cancel() {
    if (state.load() == Idle)
        return false;
    if (!CancelThread())
        return false;
    state.store(Idle);
    return true;
}

void ThreadPhoManager::WaitForCompletion() {
    if (GetAttr(Detached))
        return;
    // Also reaps a joinable thread that has already gone idle: an unjoined thread would
    // keep its stack and handle for the life of the process.
    WaitForThreadCompletion();
    state.store(Idle);
}

void ThreadPhoManager::SetAttr(int mask, bool on) {
    if (on)
        attributes |= mask;
    else if (mask != AllClear)
        attributes = 0;
    else
        attributes &= Detached;
}

void* ThreadPhoManager::PhoWrapper(void* managerPointer) {
    auto* self = static_cast<ThreadPhoManager*>(managerPointer);
    if (self->function == nullptr)
        return nullptr;
    self->state.store(Running);
    void* result = nullptr;
    try {
        result = self->function(self->argument);
    } catch (abi::__forced_unwind&) {
        // POSIX cancellation unwinds the thread with this exception; swallowing it aborts
        // the process, so it must go on.
        self->state.store(Idle);
        throw;
    } catch (...) {
        // The thread's work is lost; nothing else to do with it on this thread.
        result = nullptr;
    }
    // The exit event comes before the state returns to idle, so that idle is this thread's
    // last touch of the manager: an owner that sees idle may free it.
    self->ThreadExitEvent(result);
    self->state.store(Idle);
    return result;
}
