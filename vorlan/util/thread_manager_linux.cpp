// ThreadPhoManagerLinux: POSIX threads behind ThreadPhoManager.
#include "util/thread.h"

ThreadPhoManagerLinux::ThreadPhoManagerLinux(ThreadFunction function)
    : ThreadPhoManager(function), handle() {}

ThreadPhoManagerLinux::~ThreadPhoManagerLinux() {
    Join();
}

bool ThreadPhoManagerLinux::StartThread(void* startArgument) {
    // A finished joinable thread that was never reaped would leak when its handle is
    // overwritten.
    Join();

    pthread_attr_t threadAttributes;
    bool attributesInitialised = false;
    bool failed = false;
    if (attributes != 0) {
        if (pthread_attr_init(&threadAttributes) != 0) {
            failed = true;
        } else {
            attributesInitialised = true;
            if (GetAttr(Detached) &&
                pthread_attr_setdetachstate(&threadAttributes, PTHREAD_CREATE_DETACHED) != 0)
                failed = true;
        }
    }
    argument = startArgument;
    bool created = false;
    if (function != nullptr && !failed) {
        created = pthread_create(&handle, attributesInitialised ? &threadAttributes : nullptr,
                                 &ThreadPhoManager::PhoWrapper, this) == 0;
    }
    if (attributesInitialised)
        pthread_attr_destroy(&threadAttributes);
    // A detached thread cannot be joined; only a joinable one leaves a handle to reap.
    if (created && !GetAttr(Detached))
        joinPending = true;
    return created;
}

bool ThreadPhoManagerLinux::CancelThread() {
    if (!joinPending && GetState() == Idle)
        return false;
    return pthread_cancel(handle) == 0;
}

void ThreadPhoManagerLinux::WaitForThreadCompletion() {
    Join();
}

void ThreadPhoManagerLinux::Join() {
    if (!joinPending)
        return;
    joinPending = false;
    pthread_join(handle, nullptr);
}
