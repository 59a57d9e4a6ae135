/*
 * Forks and executes the built program with its outputs on two pipes, then polls both pipes until
 * each has ended, and only after that collects the exit status. The set-up asked for in the
 * invocation happens in the child between fork and exec, so the test process keeps its own
 * environment, limits and user. The remaining functions prefix the simulation option and handle
 * the files tests work with.
 */
#include "vexhost_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace {

// Does one read of at most 4096 bytes, so longer output takes several rounds of the poll loop. End
// of file or a real error clears the flag; an interrupted read leaves it set and is tried again.
void Drain(int fd, std::string& into, bool& open) {
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got > 0)
        into.append(buffer, static_cast<size_t>(got));
    else if (got == 0 || errno != EINTR)
        open = false;
}

}  // namespace

Outcome RunVexhost(const Invocation& invocation) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return {-1, "", "pipe failed"};
    const std::string program = std::string(VORLAN_BUILD_DIR) + "/bin/vexhost";
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], null})
            close(fd);
        for (const std::string& setting : invocation.env) {
            const size_t equals = setting.find('=');
            if (equals == std::string::npos)
                unsetenv(setting.c_str());
            else
                setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        if (invocation.addressSpaceLimit != 0) {
            const rlimit limit{invocation.addressSpaceLimit, invocation.addressSpaceLimit};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(126);
        }
        // The groups must go before the user: once setuid has given up root, the process may no
        // longer change them.
        if (invocation.switchUser && (setgroups(0, nullptr) != 0 || setgid(invocation.gid) != 0 ||
                                      setuid(invocation.uid) != 0))
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : invocation.args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit keeps the child from running the test process's
        // exit handlers or flushing its copied buffers.
        _exit(127);
    }
    // While the parent held these write ends, the reads would never see end of file and the loop
    // below would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    Outcome outcome{-1, "", ""};
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        // poll ignores a negative descriptor and leaves its revents at 0, so an output that has
        // ended is skipped.
        pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                         {errOpen ? errPipe[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        // Tests for any event, not just POLLIN, because a closed pipe may report only POLLHUP.
        if (fds[0].revents != 0)
            Drain(outPipe[0], outcome.out, outOpen);
        if (fds[1].revents != 0) {
            Drain(errPipe[0], outcome.err, errOpen);
            if (invocation.onStderr)
                invocation.onStderr(outcome.err, child);
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int raw = 0;
    // Waiting before the pipes are drained could hang, with the child blocked on a full pipe. A
    // child killed by signal 9 gives 128 + 9 = 137.
    waitpid(child, &raw, 0);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return outcome;
}

Outcome RunSim(const std::vector<std::string>& args) {
    Invocation invocation;
    invocation.args = {"--sim"};
    invocation.args.insert(invocation.args.end(), args.begin(), args.end());
    return RunVexhost(invocation);
}

std::string FreshFolder(const std::string& name) {
    // The process id keeps test programs running at the same time apart; a leftover folder of that
    // name is removed first.
    const std::string path =
        ::testing::TempDir() + "/vexhost_" + name + "_" + std::to_string(getpid());
    std::system(("rm -rf '" + path + "'").c_str());
    mkdir(path.c_str(), 0700);
    return path;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
