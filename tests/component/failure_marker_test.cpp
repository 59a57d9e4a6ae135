#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "component_fixture.h"
#include "link_race.h"
#include "vex/platform.h"

namespace {

// Runs each case in a fresh folder base/work, so a marker that escaped to base is seen.
class FailureMarker : public ComponentApiTest {
  protected:
    void SetUp() override {
        ComponentApiTest::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous = cwd;
        base = TempPath("marker");
        ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((base + "/work").c_str(), 0700), 0);
        // This folder exists so that a marker for "sub/x.so" could be created; its absence then
        // cannot be blamed on a missing folder.
        ASSERT_EQ(mkdir((base + "/work/sub").c_str(), 0700), 0);
        ASSERT_EQ(chdir((base + "/work").c_str()), 0);
        api.Initialize(Config().c_str());
        api.RegisterCallback(&EventRecorder::Callback);
    }
    void TearDown() override {
        // The process must leave the folder before it is removed, and later tests need the
        // original one back.
        ASSERT_EQ(chdir(previous.c_str()), 0);
        std::string command = "rm -rf '" + base + "'";
        ASSERT_EQ(system(command.c_str()), 0);
        ComponentApiTest::TearDown();
    }
    // A failing run names the component in its command.
    void FailARun(const std::string& componentName) {
        // No device is called "none", so the run fails. The marker takes its name from this
        // command, not from the configuration.
        XmlObject command;
        command.SetTag("runTest");
        command.SetAttribute("component", componentName);
        command.SetAttribute("device", "none");
        command.SetAttribute("test", "t");
        api.Execute(command.GetXmlString());
    }
    // A missing file reads as an empty string, so a comparison fails cleanly.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string previous;
    std::string base;
};

TEST_F(FailureMarker, WrittenOnceOnAFactoryDiagsCdAndOnlyInTheWorkingFolder) {
    dvmSetFactory(true);
    dvmSetDiagsCD(true);
    struct {
        const char* name;
        const char* path;  // where a marker would appear, relative to base/work
        bool written;
    } cases[] = {
        {"libx.so", "libx.so.failure.version", true},
        {"libx", "libx.failure.version", false},
        {"../up.so", "../up.so.failure.version", false},
        {"sub/x.so", "sub/x.so.failure.version", false},
    };
    for (const auto& c : cases) {
        FailARun(c.name);
        EXPECT_EQ(access(c.path, F_OK) == 0, c.written) << c.name;
    }
    EXPECT_EQ(Contents("libx.so.failure.version"), "<diagVersion>8.2.0.3058A</diagVersion>\n");

    // The temporary stream closes at the end of this statement, so "old" is on disk before the
    // run.
    std::ofstream("old.so.failure.version") << "old";
    FailARun("old.so");
    EXPECT_EQ(Contents("old.so.failure.version"), "old");
    // A link counts as an existing marker, even when it leads nowhere.
    ASSERT_EQ(symlink("../elsewhere", "link.so.failure.version"), 0);
    FailARun("link.so");
    // The link resolves to this same path in base, so a file here would mean the marker was
    // written through it.
    EXPECT_NE(access("../elsewhere", F_OK), 0);

    // An invalid command fails too.
    api.Execute("<bogus component=\"libz.so\"/>");
    EXPECT_EQ(access("libz.so.failure.version", F_OK), 0);
}

// A link put at the marker's name between a look at it and the open is not followed.
TEST_F(FailureMarker, ALinkPutInPlaceOfTheMarkerIsNotFollowed) {
    dvmSetFactory(true);
    dvmSetDiagsCD(true);
    std::ofstream("../victim") << "precious";
    link_race::Arm(".", "race.so", "../victim");
    FailARun("race.so");
    link_race::Disarm();
    EXPECT_EQ(Contents("../victim"), "precious");
}

// Each pair has one flag on and one off, which shows that neither is enough alone.
TEST_F(FailureMarker, NotWrittenOutsideAFactoryDiagsCd) {
    for (auto [factory, diagsCd] : {std::pair{false, true}, std::pair{true, false}}) {
        dvmSetFactory(factory);
        dvmSetDiagsCD(diagsCd);
        FailARun("libx.so");
        EXPECT_NE(access("libx.so.failure.version", F_OK), 0);
    }
}

}  // namespace
