// Where the translator looks for catalogues beside its library: only where the library's own
// layout keeps them, so a build tree in /tmp never reads a folder another user may have made
// above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "translate/catalog_files.h"

namespace {

bool Contains(const std::vector<std::string>& folders, const std::string& folder) {
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

TEST(CatalogFolders, EachLayoutLooksOnlyWhereItsCataloguesAre) {
    unsetenv("VEX_LOCALEDIR");
    const std::string installed = "/opt/p/lib/x86_64-linux-gnu/vorlan";
    const std::string build = "/tmp/clone/build/lib";
    const std::vector<std::string> fromInstalled = CatalogDirectoriesBeside(installed);
    EXPECT_TRUE(Contains(fromInstalled, installed + "/" + VEX_LIBRARY_TO_LOCALEDIR));
    EXPECT_FALSE(Contains(fromInstalled, "/opt/p/lib/x86_64-linux-gnu/share/locale"));
    const std::vector<std::string> fromBuild = CatalogDirectoriesBeside(build);
    EXPECT_TRUE(Contains(fromBuild, "/tmp/clone/build/share/locale"));
    EXPECT_FALSE(Contains(fromBuild, build + "/" + VEX_LIBRARY_TO_LOCALEDIR));
    for (const auto* folders : {&fromInstalled, &fromBuild})
        EXPECT_EQ(folders->back(), VEX_INSTALLED_LOCALEDIR);
}

}  // namespace
