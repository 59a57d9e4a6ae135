// The component object's own services, in process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "component_fixture.h"
#include "vex/strings.h"

namespace {

// Unset, empty and missing folders all give ".". The result is cached in a static string that
// counts as not yet computed while empty, so each case clears it to have the environment read
// again.
TEST(DiagsWriteDirectory, FromTheEnvironmentWhenItNamesAFolder) {
    const std::string folder = ::testing::TempDir() + "/diags_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    struct {
        const char* value;  // null: unset
        std::string expected;
    } cases[] = {
        {nullptr, "."},
        {"", "."},
        {"/no/such/folder", "."},
    };
    const std::string withSlash = folder + "/";
    for (auto& c : cases) {
        if (c.value)
            setenv("KQDIAGSWRITEDIR", c.value, 1);
        else
            unsetenv("KQDIAGSWRITEDIR");
        TestComponent::diagsWriteDirectory.clear();  // as in a new process
        EXPECT_EQ(TestComponent::GetDiagsWriteDirectory(), c.expected)
            << (c.value ? c.value : "unset");
    }
    // The variable ends in a slash but the expected folder does not, so the slash must be
    // stripped.
    setenv("KQDIAGSWRITEDIR", withSlash.c_str(), 1);
    TestComponent::diagsWriteDirectory.clear();
    EXPECT_EQ(TestComponent::GetDiagsWriteDirectory(), folder);
    // Computed once: a later change is not seen.
    setenv("KQDIAGSWRITEDIR", "/tmp", 1);
    EXPECT_EQ(TestComponent::GetDiagsWriteDirectory(), folder);

    // Later tests in this process must not find the variable or the cached path of a folder that
    // is about to be removed.
    unsetenv("KQDIAGSWRITEDIR");
    TestComponent::diagsWriteDirectory.clear();
    rmdir(folder.c_str());
}

// Sending without a callback throws. Each SetCallback replaces the one before, and a null reply
// reads as an empty string, not as an error.
TEST(EventNotification, TheReplyBecomesTheComponentsAndNullIsEmpty) {
    FakeComponent component;
    EXPECT_THROW(component.SendEventNotification("<x/>"), VexError);
    component.SetCallback([](const char*) -> char* { return stringdup("<reply/>"); });
    EXPECT_EQ(component.SendEventNotification("<x/>"), "<reply/>");
    component.SetCallback([](const char*) -> char* { return nullptr; });
    EXPECT_EQ(component.SendEventNotification("<x/>"), "");
}

}  // namespace
