// Thread: work that runs on a thread of its own through a ThreadPhoManager.
#include "util/thread.h"

Thread::Thread() : finished(false), manager(nullptr) {}

Thread::~Thread() {
    join();
    delete manager;
}

bool Thread::start() {
    // A second start reuses the manager, which refuses while the first thread runs.
    if (manager == nullptr)
        manager = ThreadPhoManager::Create(&spawner);
    if (manager == nullptr)
        return false;
    manager->SetAttr(ThreadPhoManager::Detached, !joinable);
    return manager->Execute(this);
}

void Thread::cancel() {
    if (manager != nullptr)
        manager->Cancel();
}

void Thread::go() {
    run();
    finished.store(true);
}

void Thread::join() {
    if (manager != nullptr)
        manager->WaitForCompletion();
}

void* spawner(void* object) {
    static_cast<Thread*>(object)->go();
    return nullptr;
}

int GetThreadID() {
    return static_cast<int>(pthread_self());
}
