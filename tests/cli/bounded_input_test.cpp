// vexhost's own input files are read up to their limit: a host file or an EEPROM image that
// is too large, or a device without end such as /dev/zero, is refused with a message and
// the usage status instead of being read whole. Run under an address-space limit, so a
// regression ends the child rather than exhausting the machine.
#include <gtest/gtest.h>

#include <string>

#include "support/memory_limit.h"
#include "vexhost_runner.h"

namespace {

TEST(BoundedInput, HostFilesAndImagesLargerThanTheirLimitAreRefused) {
    if (!support::kAddressSpaceLimitsWork)
        GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    const std::string folder = FreshFolder("bounded_input");
    const std::string large = folder + "/large.xml";
    WriteFile(large, "<host/>" + std::string(1024 * 1024, '\n'));
    const std::string image = folder + "/image-host.xml";
    WriteFile(image,
              "<host><controller name=\"mp\" kind=\"simulated\">"
              "<eeprom bus=\"1\" device=\"a0\" file=\"/dev/zero\"/></controller></host>");
    const struct {
        std::string hostFile;
        std::string message;
    } cases[] = {
        {"/dev/zero", "/dev/zero: larger than 1048576 bytes"},
        {large, "large.xml: larger than 1048576 bytes"},
        {image, "line 1: <eeprom>: /dev/zero is larger than 65536 bytes"},
    };
    for (const auto& c : cases) {
        Invocation invocation;
        invocation.args = {"--sim", "--host", c.hostFile, "version"};
        invocation.addressSpaceLimit = size_t{1} << 30;
        const Outcome outcome = RunVexhost(invocation);
        EXPECT_EQ(outcome.status, 2) << c.hostFile << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

// The simulator's rack model likewise: a device without end is refused, not read whole.
TEST(BoundedInput, ARackModelLargerThanItsLimitIsRefused) {
    if (!support::kAddressSpaceLimitsWork)
        GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    Invocation invocation;
    invocation.args = {"--sim", "id"};
    invocation.env = {"XRBIPMB_RACK=/dev/zero"};
    invocation.addressSpaceLimit = size_t{1} << 30;
    const Outcome outcome = RunVexhost(invocation);
    EXPECT_EQ(outcome.status, 6) << outcome.err;
    EXPECT_NE(outcome.err.find("/dev/zero: cannot read the rack model: File too large"),
              std::string::npos)
        << outcome.err;
}

}  // namespace
