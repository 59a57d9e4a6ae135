// The rack tests are saved in the state file with their parameters and run again after the
// component is restored, without a new identification.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component_host.h"

namespace {

TEST(RackTestsStateFile, EveryTestRunsAfterRestoring) {
    racktest::TempDir folder;
    const std::string state = folder.Path() + "/vorlan.state";
    racktest::UseRack("");
    {
        racktest::Session first(state);
        first.Identify();
        // A run declares the parameters again; they are saved as they stand afterwards.
        EXPECT_EQ(first.Run("RackLEDTest", "retries=\"0\"", {"0", "0", "0"}).state, xmldef::passed);
    }
    racktest::Session restored(state);
    const struct {
        const char* test;
        const char* attributes;
        std::vector<std::string> replies;
        const char* state;
    } runs[] = {
        {"RackLEDTest", "", {"0", "0", "0"}, xmldef::passed},
        {"UIDTest", "", {"0", "0", "0"}, xmldef::passed},
        {"firmwareValidationTest", "chassisNo=\"0\"", {}, xmldef::passed},
        {"chassisPowerZoneTest", "chassisNo=\"1\" chassisPowerZone=\"2\"", {}, xmldef::passed},
        {"NoFaultsFoundTest", "chassisNo=\"2\"", {}, xmldef::failed},  // asks the rack again
        {"VerifyUpdateFruTest", "", {"PS3300912"}, xmldef::passed},
        {"serialNumberFormatTest", "chassisNo=\"0\"", {}, xmldef::passed},
    };
    for (const auto& run : runs) {
        const racktest::RunResult result =
            restored.Run(run.test, std::string("retries=\"0\" ") + run.attributes, run.replies);
        EXPECT_EQ(result.state, run.state) << run.test << ": " << result.message;
        EXPECT_EQ(result.prompts.size(), run.replies.size()) << run.test;
    }
}

}  // namespace
