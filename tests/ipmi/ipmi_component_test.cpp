// The component through its C interface on the IPMI library, against ipmi_sim: a BMC
// restarted between two commands (its session reopened), 50 identifications in one host
// process with threads and descriptors flat, and OpenIPMI's descriptors close-on-exec.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "racktests/component_host.h"
#include "simulated_rack.h"
#include "support/files.h"
#include "vex/xmldef.h"

namespace {

using ipmitest::RackUnderTest;
using racktest::RunResult;
using racktest::Session;

// Counts what readdir returns, so "." and ".." are included, and for /proc/self/fd also the
// descriptor that opendir holds. The result suits comparing two calls, where these extras cancel
// out; a folder that cannot be opened gives 0.
size_t Entries(const char* folder) {
    size_t n = 0;
    DIR* dir = opendir(folder);
    while (dir != nullptr && readdir(dir) != nullptr)
        ++n;
    if (dir != nullptr)
        closedir(dir);
    return n;
}

// Datagram sockets of this process without close-on-exec.
int InheritableDatagramSockets() {
    int count = 0;
    // Closed numbers make fstat fail and are skipped, so the scan needs no list of open
    // descriptors; descriptors from 1024 up are not looked at.
    for (int fd = 0; fd < 1024; ++fd) {
        struct stat st;
        int type = 0;
        socklen_t length = sizeof(type);
        if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode) ||
            getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_DGRAM) {
            continue;
        }
        if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0)
            ++count;
    }
    return count;
}

class IpmiComponent : public ::testing::Test {
  protected:
    void SetUp() override {
        IPMI_SIM_REQUIRED();
        rack_ = std::make_unique<RackUnderTest>(ipmitest::TwoChassis(), folder_.Path());
        std::string error;
        ASSERT_TRUE(rack_->Start(&error)) << error;
        setenv("XRBIPMB_LIBRARY", support::BuildPath("lib/ipmi/libxrbipmb.so").c_str(), 1);
        setenv("XRBIPMB_IPMI_RACK", rack_->WriteRackFile().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XRBIPMB_LIBRARY");
        unsetenv("XRBIPMB_IPMI_RACK");
    }

    // Declared before rack_ so that it is destroyed after it: the rack is given this path and has
    // to go first.
    support::TempDir folder_;
    std::unique_ptr<RackUnderTest> rack_;
};

TEST_F(IpmiComponent, ABmcRestartedBetweenTwoCommandsIsReachedAgain) {
    Session session;
    ASSERT_FALSE(session.Identify().GetXmlString().empty());
    rack_->bmc(1).Stop();
    std::string error;
    ASSERT_TRUE(rack_->bmc(1).Start(&error)) << error;  // same port, a new process
    // Set only after the restart: Start empties the simulator's state folder, so a bit set on the
    // old process would be gone.
    ASSERT_TRUE(rack_->bmc(1).Console("sensor_set_bit 0x20 0 0x40 1 1 0"));
    // The supply's failure can only be seen through a session opened again.
    const RunResult run = session.Run("NoFaultsFoundTest", "chassisNo=\"1\" retries=\"0\"");
    EXPECT_EQ(run.state, xmldef::failed);
    EXPECT_EQ(run.message, "Faults detected on Blade Enclosure.") << run.detail;
}

TEST_F(IpmiComponent, FiftyIdentificationsLeaveThreadsAndDescriptorsFlat) {
    size_t threads = 0, descriptors = 0;
    for (int cycle = 0; cycle < 50; ++cycle) {
        {
            // The inner block ends the session before the counts below, so they see only what a
            // finished identification leaves behind. The socket check has to stay inside, while
            // the session is alive.
            Session session;
            const XmlObject rack = session.Identify();
            ASSERT_NE(rack.GetXmlString().find("rackChassis1"), std::string::npos) << cycle;
            EXPECT_EQ(InheritableDatagramSockets(), 0) << "OpenIPMI's sockets reach children";
        }
        // The first five cycles may create threads and descriptors that stay for the life of the
        // process; the remaining 45 must add none.
        if (cycle == 4) {
            threads = Entries("/proc/self/task");
            descriptors = Entries("/proc/self/fd");
        }
    }
    EXPECT_EQ(Entries("/proc/self/task"), threads);
    EXPECT_EQ(Entries("/proc/self/fd"), descriptors);
}

}  // namespace
