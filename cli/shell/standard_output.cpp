/*
 * Tracks the health of standard output from start to exit in state shared by the whole file. The
 * reserve step must come before other files are opened; flushes then record failures, and the
 * closing step turns anything recorded into the exit status.
 */
#include "shell/standard_output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shell/exit_status.h"
#include "shell/notice.h"
#include "shell/translation.h"

namespace {

bool failed = false;
bool closedAtStart = false;
int firstError = 0;  // 0: not known (a write inside stdio that failed earlier)

void Remember(int error) {
    if (!failed)
        firstError = error;
    failed = true;
}

}  // namespace

void ReserveStandardOutput() {
    if (fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF)
        return;
    const int standIn = memfd_create("vexhost-closed-stdout", 0);
    if (standIn < 0)
        return;
    // memfd_create takes the lowest free descriptor: 1 when standard input is open, but 0 when
    // that is closed too, and then it has to be moved.
    if (standIn != STDOUT_FILENO) {
        dup2(standIn, STDOUT_FILENO);
        close(standIn);
    }
    closedAtStart = true;
}

bool FlushStandardOutput() {
    if (std::ferror(stdout) != 0)
        Remember(0);
    if (std::fflush(stdout) != 0)
        Remember(errno);
    return !failed;
}

int CloseStandardOutput(int status) {
    FlushStandardOutput();
    struct stat written;
    if (closedAtStart && fstat(STDOUT_FILENO, &written) == 0 && written.st_size > 0)
        Remember(EBADF);
    errno = 0;
    // A standard output that was closed (>&-) and never written to is no error.
    if (std::fclose(stdout) != 0 && errno != EBADF)
        Remember(errno);
    if (!failed)
        return status;
    if (firstError != 0)
        Error("%s: %s\n", Tr("write error").c_str(), std::strerror(firstError));
    else
        Error("%s\n", Tr("write error").c_str());
    return kExitOutputFailed;
}
