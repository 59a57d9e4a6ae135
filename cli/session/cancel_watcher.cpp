#include "session/cancel_watcher.h"
#include "shell/notice.h"
#include "shell/translation.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int wakePipe[2] = {-1, -1};
std::atomic<bool> interrupted{false};
volatile sig_atomic_t interrupts = 0;
struct sigaction previousAction;

constexpr char kCancel = 'c';
constexpr char kStop = 's';

void WriteByte(char byte) {
    // Only async-signal-safe calls here: the handler uses it too.
    while (write(wakePipe[1], &byte, 1) < 0 && errno == EINTR) {
    }
}

void OnInterrupt(int) {
    if (++interrupts > 1)
        _exit(130);
    interrupted.store(true);
    WriteByte(kCancel);
}

}  // namespace

CancelWatcher::CancelWatcher(std::function<void()> onCancelFunction)
    : onCancel(std::move(onCancelFunction)) {
    if (pipe(wakePipe) != 0)
        return;
    interrupts = 0;
    interrupted.store(false);
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a prompt's read must see the interruption
    sigaction(SIGINT, &action, &previousAction);
    installed = true;
    watcher = std::thread([this] { Watch(); });
}

CancelWatcher::~CancelWatcher() {
    if (!installed)
        return;
    WriteByte(kStop);
    watcher.join();
    sigaction(SIGINT, &previousAction, nullptr);
    close(wakePipe[0]);
    close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}

const std::atomic<bool>& CancelWatcher::Interrupted() {
    return interrupted;
}

void CancelWatcher::Watch() {
    // SIGINT is handled by the thread that runs the command; this one only waits.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    while (true) {
        char byte;
        ssize_t got = read(wakePipe[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == kStop)
            return;
        if (byte == kCancel) {
            std::fputc('\n', stderr);  // ends the line Ctrl-C was typed on
            Warning("%s", Tr("cancelling (Ctrl-C again to quit)\n").c_str());
            onCancel();
        }
    }
}
