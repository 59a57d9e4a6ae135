// HandedResults: the answers handed to the host on one of the exported result stacks, and
// the thread each was handed to.
//
// A free releases the newest answer handed to the calling thread, and the newest overall
// when that thread holds none. So threads that overlap their calls (a cancel arrives on
// another thread while a test runs) each free their own answers, never another thread's
// that is still being read; a host that frees on one thread what another received, or
// that calls from one thread only, sees the plain last-in-first-out order.
#pragma once

#include <mutex>
#include <stack>
#include <string>
#include <thread>
#include <vector>

class HandedResults {
  public:
    explicit HandedResults(std::stack<char*>& stack) : stack(stack) {}
    HandedResults(const HandedResults&) = delete;
    HandedResults& operator=(const HandedResults&) = delete;

    // A heap copy of text, kept on the stack for the calling thread.
    char* Keep(const std::string& text);
    // Frees the newest answer of the calling thread (else the newest); none: nothing.
    void FreeNewest();

  private:
    // The stack is exported: entries a caller pushed or popped past these functions have no
    // known owner, and those are freed in plain stack order.
    void MatchOwnersToStack();

    std::mutex mutex;  // guards stack and owners
    std::stack<char*>& stack;
    std::vector<std::thread::id> owners;  // one per stack entry, bottom first
};
