/*
 * Runs ipmi_sim as a child process that plays one BMC on the loopback address. Start picks the
 * ports, writes the configuration from the spec, forks the simulator and polls its console port
 * until it can connect; Console then changes the running simulator over that port, and Ipmitool
 * queries it over the LAN port. The process id is the shared state: it is positive while there is
 * a child to end and reap, and Stop sets it to -1. The ports outlive Stop, so a second Start comes
 * up at the same address with fresh state.
 */
#include "ipmi_sim_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/files.h"

namespace ipmitest {

namespace {

// Binds to port 0, which makes the kernel choose a free port, and reads the number back. The
// socket is closed again so that the simulator can bind the port itself; 0 means that no port was
// obtained.
int FreePort(int type) {
    const int fd = socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// Returns -1 while nothing listens on the port, which Start uses as its sign to wait; otherwise
// the caller closes the descriptor.
int ConnectConsole(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    timeval wait{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    return fd;
}

// Reads until the console's prompt ("> ") or the receive timeout.
void ReadPrompt(int fd) {
    std::string seen;
    char chunk[256];
    while (seen.size() < 65536) {
        const ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return;
        seen.append(chunk, static_cast<size_t>(n));
        // Tested on all the text so far, since the two characters of the prompt may arrive in
        // separate reads.
        if (seen.size() >= 2 && seen.compare(seen.size() - 2, 2, "> ") == 0)
            return;
    }
}

// Each byte brings its own leading space, so the text can follow a word directly: {0x01, 0xAB}
// gives " 0x01 0xab", and no bytes give an empty string.
std::string Hex(const Bytes& bytes) {
    std::string text;
    char b[8];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof(b), " 0x%02x", v);
        text += b;
    }
    return text;
}

}  // namespace

bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

bool SimulatorAvailable() {
    return access("/usr/bin/ipmi_sim", X_OK) == 0 && access("/usr/bin/ipmitool", X_OK) == 0;
}

int FreeUdpPort() {
    return FreePort(SOCK_DGRAM);
}

int FreeTcpPort() {
    return FreePort(SOCK_STREAM);
}

SimulatedBmc::SimulatedBmc(BmcSpec spec) : spec_(std::move(spec)) {
    // A folder of its own: configuration, state and log of one simulator.
    static std::atomic<int> made{0};
    folder_ = support::TempPath("ipmi_sim_" + std::to_string(made++));
    mkdir(folder_.c_str(), 0700);
}

SimulatedBmc::~SimulatedBmc() {
    // The simulator has its log and state in the folder, so it has to be gone before the folder is
    // removed.
    Stop();
    const std::string remove = "rm -rf '" + folder_ + "'";
    (void)!std::system(remove.c_str());
}

// Needs both ports chosen. The two streams are closed when the method returns, so the files are
// complete on disk before Start forks the process that reads them.
void SimulatedBmc::WriteConfiguration() {
    std::ofstream lan(folder_ + "/lan.conf");
    lan << "name \"bmc\"\n"
        << "set_working_mc 0x20\n"
        << "  startlan 1\n"
        << "    addr 127.0.0.1 " << lanPort_ << "\n"
        << "    priv_limit admin\n"
        << "    allowed_auths_callback md5\n"
        << "    allowed_auths_user md5\n"
        << "    allowed_auths_operator md5\n"
        << "    allowed_auths_admin md5\n"
        << "    guid a123456789abcdefa123456789abcdef\n"
        << "  endlan\n"
        << "  user 2 true \"" << spec_.user << "\" \"" << spec_.password << "\" admin 10 md5\n"
        << "console 127.0.0.1 " << consolePort_ << "\n";
    std::ofstream emu(folder_ + "/emu.cmd");
    char line[160];
    emu << "mc_setbmc 0x20\n";
    std::snprintf(line, sizeof(line),
                  "mc_add 0x20 0 no-device-sdrs 0x01 %u 0x%02x 0x9f 0x1291 0x%04x\n", spec_.fwMajor,
                  spec_.fwMinor, spec_.productId);
    emu << line << "mc_enable 0x20\n";
    for (size_t i = 0; i < spec_.frus.size(); ++i)
        emu << "mc_add_fru_data 0x20 " << i << " " << spec_.frus[i].size() << " data"
            << Hex(spec_.frus[i]) << "\n";
    for (const Bytes& sdr : spec_.sdrs)
        emu << "main_sdr_add 0x20" << Hex(sdr) << "\n";
    // Type 0x08 is a power supply in IPMI and bit 0 its presence, so each listed supply starts as
    // present and without a failure.
    for (uint8_t sensor : spec_.supplySensors) {
        std::snprintf(line, sizeof(line),
                      "sensor_add 0x20 0 0x%02x 0x08 0x6f\nsensor_set_bit 0x20 0 0x%02x 0 1 0\n",
                      sensor, sensor);
        emu << line;
    }
    for (const Satellite& s : spec_.satellites) {
        std::snprintf(line, sizeof(line),
                      "mc_add 0x%02x 2 no-device-sdrs 0x01 %u 0x%02x 0x01 0x0001 0x%04x\n"
                      "mc_enable 0x%02x\n",
                      s.address, s.fwMajor, s.fwMinor, s.productId, s.address);
        emu << line;
        if (!s.fru.empty()) {
            // Only the head of the command goes through the fixed buffer; the FRU bytes are
            // streamed after it, so their number is not bound by the buffer's size.
            std::snprintf(line, sizeof(line), "mc_add_fru_data 0x%02x 0 %zu data", s.address,
                          s.fru.size());
            emu << line << Hex(s.fru) << "\n";
        }
    }
}

bool SimulatedBmc::Start(std::string* error) {
    // Chosen on the first start only, so that a restarted BMC is found at the address its clients
    // already know.
    if (lanPort_ == 0) {
        lanPort_ = FreeUdpPort();
        consolePort_ = FreeTcpPort();
    }
    WriteConfiguration();
    // A fresh state folder each start: stored users would override the configuration.
    const std::string state = folder_ + "/state";
    const std::string clean = "rm -rf '" + state + "'";
    (void)!std::system(clean.c_str());
    mkdir(state.c_str(), 0700);
    const std::string lan = folder_ + "/lan.conf", emu = folder_ + "/emu.cmd";
    const std::string log = folder_ + "/ipmi_sim.log";
    pid_ = fork();
    if (pid_ == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        // Bounded in time even if the test dies before stopping it.
        alarm(300);
        // A pending alarm survives exec, so the limit set above applies to the simulator itself.
        execl("/usr/bin/ipmi_sim", "ipmi_sim", "-c", lan.c_str(), "-f", emu.c_str(), "-s",
              state.c_str(), "-n", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves out the exit handlers and buffered output
        // copied from the test process; the parent sees the child end and reports the log.
        _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // Checked before connecting, so a simulator that rejects its configuration is reported at
        // once with its log instead of after the full 10 s.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            *error = "ipmi_sim ended at start: " + support::ReadText(log);
            return false;
        }
        const int fd = ConnectConsole(consolePort_);
        if (fd >= 0) {
            ReadPrompt(fd);
            close(fd);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *error = "ipmi_sim did not open its console within 10 s";
    Stop();
    return false;
}

// Does nothing without a running child, so it may be called repeatedly. SIGTERM gets 200 waits of
// 10 ms, about 2 s, before SIGKILL; waitpid reaps the child on either path.
void SimulatedBmc::Stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Waits for the prompt before sending and again afterwards, so the simulator has normally handled
// the command on return. True means only that the whole line was sent, not that the command was
// accepted.
bool SimulatedBmc::Console(const std::string& command) {
    const int fd = ConnectConsole(consolePort_);
    if (fd < 0)
        return false;
    ReadPrompt(fd);
    const std::string line = command + "\n";
    const bool sent =
        send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    ReadPrompt(fd);
    close(fd);
    return sent;
}

// The arguments reach the shell as written, so the caller quotes them. Error output is mixed into
// the result and the exit status is dropped: callers judge by the text, which is empty if the pipe
// cannot be opened.
std::string SimulatedBmc::Ipmitool(const std::string& arguments) const {
    // ipmitool needs -C 3 against ipmi_sim: it does not implement Get Channel Cipher Suites.
    const std::string command = "timeout 20 /usr/bin/ipmitool -I lanplus -H 127.0.0.1 -p " +
                                std::to_string(lanPort_) + " -U " + spec_.user + " -P " +
                                spec_.password + " -C 3 " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string out;
    char chunk[512];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        out.append(chunk, n);
    pclose(pipe);
    return out;
}

}  // namespace ipmitest
