// One of the process's output streams caught while the component works: its descriptor points
// at a file of its own until Release, which gives back what was written, line by line. A file
// rather than a pipe: nothing reads while the component runs, and a long test may print more
// than a pipe holds.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class CaughtOutput {
  public:
    // Starts catching `stream` (stdout or stderr); the caller has flushed it.
    explicit CaughtOutput(std::FILE* stream);
    // Releases if Release was not called; what was caught is then dropped.
    ~CaughtOutput();
    CaughtOutput(const CaughtOutput&) = delete;
    CaughtOutput& operator=(const CaughtOutput&) = delete;

    // False when the stream could not be caught (it then writes where it always did).
    bool Catching() const { return saved >= 0; }
    // Points the stream back where it was and gives each caught line, without its newline.
    // A write error in the catch is cleared: it was not one of the stream's own.
    std::vector<std::string> Release();

  private:
    std::FILE* stream;
    int capture = -1;
    int saved = -1;
};
