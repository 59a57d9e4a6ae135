/*
 * Measures the process's address space and runs a body in a forked child capped relative to that
 * figure, turning the child's end into one integer.
 */
#include "support/memory_limit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace support {

size_t AddressSpaceInUse() {
    // The first field of statm is the total program size in pages.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(statm, "%lu", &pages);
    std::fclose(statm);
    return read == 1 ? pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

int RunInBoundedChild(size_t growth, const std::function<bool()>& body) {
    // Output still buffered here would be copied into the child and could appear twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const rlim_t limit = AddressSpaceInUse() + growth;
        const rlimit cap{limit, limit};
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(3);
        alarm(30);
        int status = 2;
        try {
            status = body() ? 0 : 1;
        } catch (...) {
        }
        // _exit skips the exit handlers and static destructors inherited from the parent.
        _exit(status);
    }
    int raw = 0;
    if (waitpid(child, &raw, 0) != child)
        return -1;
    // A child ended by SIGALRM, signal 14, gives 128 + 14 = 142.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace support
