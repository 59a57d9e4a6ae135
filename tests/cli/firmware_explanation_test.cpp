// vexhost run says why the firmware validation test failed, which the component does not
// ("Missing Error Description"): the chassis' firmware from the identification against the
// minimum, by the test's own rule (major and minor numbers compared each on its own).
#include <gtest/gtest.h>

#include "vexhost_runner.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The default rack's chassis controllers: 0 at 2.10, 1 at 2.08, 2 at 1.25.
TEST(FirmwareExplanation, FailureSaysTheFirmwareAndTheMinimum) {
    const struct {
        std::vector<std::string> parameters;
        int status;
        const char* why;  // "" when no line may be added
    } cases[] = {
        {{"chassisNo=1"}, 1, "why: chassis controller firmware 2.08 is below the minimum 2.10"},
        {{"chassisNo=0", "chassisCntlrFWRev=2.2"},
         1,
         "why: chassis controller firmware 2.10 is below the minimum 2.2 (read as 2.20)"},
        {{"chassisNo=1", "chassisCntlrFWRev=1.10"},
         1,
         "why: chassis controller firmware 2.08, minimum 1.10: the minor numbers are compared on "
         "their own, and 08 is below 10"},
        {{"chassisNo=0", "chassisCntlrFWRev=2"},
         1,
         "minimum 2: a minimum without a minor number passes only minor number ff"},
        {{"chassisNo=0"}, 0, ""},
        {{"chassisNo=2", "chassisCntlrFWRev=1.25"}, 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"run", "rack0", "firmwareValidationTest"};
        args.insert(args.end(), c.parameters.begin(), c.parameters.end());
        const Outcome outcome = RunSim(args);
        EXPECT_EQ(outcome.status, c.status) << c.parameters.back() << "\n" << outcome.err;
        if (*c.why != '\0')
            EXPECT_TRUE(Has(outcome.out, c.why)) << outcome.out;
        else
            EXPECT_FALSE(Has(outcome.out, "why:")) << outcome.out;
    }
}

// Devices restored from a state file come without the identification: only the minimum
// is known, and the line says where the firmware is shown.
TEST(FirmwareExplanation, FromAStateFileOnlyTheMinimumIsKnown) {
    const std::string state = FreshFolder("firmware-why") + "/state.vxs";
    ASSERT_EQ(RunSim({"--state", state, "id"}).status, 0);
    const Outcome outcome =
        RunSim({"--state", state, "run", "rack0", "firmwareValidationTest", "chassisNo=1"});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_TRUE(Has(outcome.out, "why: held against the minimum 2.10")) << outcome.out;
}

}  // namespace
