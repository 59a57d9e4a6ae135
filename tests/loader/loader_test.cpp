// The shared component loader: what it refuses and what it binds.
#include <gtest/gtest.h>

#include <string>

#include "vorlan_loader/component_api.h"

namespace {

using vorlan_loader::ComponentApi;

// Ends in a slash, so that a file name can be appended directly.
const std::string kLib = std::string(VORLAN_BUILD_DIR) + "/lib/";

TEST(ComponentLoader, RefusesWhatIsNotAComponent) {
    const struct {
        std::string path;
        // The expected beginning of the message: for a file that can't be loaded, the system's own
        // reason follows the colon and varies.
        std::string error;
    } cases[] = {
        {kLib + "no-such-library.so", "cannot load the component " + kLib + "no-such-library.so: "},
        // A real library, but the access library: the first required function is missing.
        {kLib + "libxrbipmb.so", "the component has no Initialize"},
    };
    for (const auto& c : cases) {
        ComponentApi api;
        std::string error;
        EXPECT_FALSE(api.Load(c.path, &error)) << c.path;
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        // After a refusal nothing may stay bound, neither as a member nor through a lookup by
        // name.
        EXPECT_EQ(api.Initialize, nullptr);
        EXPECT_EQ(api.Symbol("Initialize"), nullptr);
    }
}

TEST(ComponentLoader, BindsEveryFunctionOfTheComponent) {
    ComponentApi api;
    std::string error;
    ASSERT_TRUE(api.Load(kLib + "libvorlan.so", &error)) << error;
// Expanded once for each function in the component's list. It ignores the second argument, so
// functions the loader could do without must be bound here too.
#define EXPECT_BOUND(name, required) EXPECT_NE(api.name, nullptr) << #name;
    VORLAN_COMPONENT_FUNCTIONS(EXPECT_BOUND)
#undef EXPECT_BOUND
    EXPECT_EQ(api.Symbol("Initialize"), reinterpret_cast<void*>(api.Initialize));
    // An unknown name gives null even while a component is loaded.
    EXPECT_EQ(api.Symbol("NoSuchFunction"), nullptr);
}

}  // namespace
