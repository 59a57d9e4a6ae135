// The state file under faults: a writer killed at random points (the file it replaces
// must stay whole and restorable), every truncated prefix and random corruptions of a
// valid file (a fresh component or a restored one, never a crash).
#include <glob.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "fault_host.h"

extern char** environ;

namespace faults {
namespace {

int Spawn(const std::string& path, const char* mode) {
    const std::string program = BuildPath("bin/state_writer");
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                          const_cast<char*>(mode), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    return child;
}

int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

class StateFileFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseSimulator();
        path = TempPath("state");
        const pid_t writer = Spawn(path, "once");
        ASSERT_GT(writer, 0);
        const int status = Wait(writer);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        valid = ReadText(path);
        ASSERT_GT(valid.size(), 44112u);  // the navigator's cache alone is that large
    }
    void TearDown() override { std::remove(path.c_str()); }

    // Initialises a component from the file at `path` (without saving it at the end).
    bool RestoresTheRack() const {
        Session session(path, false);
        return session.HasRack();
    }

    std::string path;
    std::string valid;
};

TEST_F(StateFileFaultsTest, WriterKilledMidWriteLeavesTheOldFileWhole) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delayMs(1, 40);
    int midWrite = 0;  // kills that left a half-written temporary file behind
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t writer = Spawn(path, "loop");
        ASSERT_GT(writer, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        kill(writer, SIGKILL);
        const int status = Wait(writer);
        EXPECT_TRUE(WIFSIGNALED(status));
        // Old or new, the file is always a whole state file: the same size and restorable.
        EXPECT_EQ(ReadText(path).size(), valid.size());
        ASSERT_TRUE(RestoresTheRack());
        // A killed writer's temporary file is the only leftover (a later save removes it;
        // the name carries the writer's pid).
        const std::string folder = path.substr(0, path.rfind('/'));
        glob_t leftovers{};
        if (glob((folder + "/.vxst-" + std::to_string(writer) + "-*").c_str(), 0, nullptr,
                 &leftovers) == 0) {
            ++midWrite;
            for (size_t i = 0; i < leftovers.gl_pathc; ++i)
                std::remove(leftovers.gl_pathv[i]);
        }
        globfree(&leftovers);
    }
    RecordProperty("killedMidWrite", midWrite);
    std::printf("%d of 50 writers were killed in the middle of a write\n", midWrite);
}

// Every prefix is tried where the records and their headers lie (the first and the last
// 2 KB); inside the navigator's 44112-byte cache, read as one block, every 127th.
TEST_F(StateFileFaultsTest, EveryTruncatedPrefixGivesAFreshComponent) {
    const ComponentApi& api = LoadedComponent();
    const std::string configuration =
        "<configuration component=\"faults\" persistentFilename=\"" + path + "\"/>";
    const size_t edge = 2048;
    for (size_t length = 0; length < valid.size();
         length += (length < edge || length + edge >= valid.size()) ? 1 : 127) {
        WriteText(path, valid.substr(0, length));
        testing::internal::CaptureStderr();
        api.Initialize(configuration.c_str());
        const std::string trace = testing::internal::GetCapturedStderr();
        EXPECT_NE(trace.find("unreadable"), std::string::npos) << length << ": " << trace;
        ASSERT_TRUE(api.IsInitialized()) << length;
        const XmlObject answer(api.Execute("<cancelTest device=\"rack0\" test=\"UIDTest\"/>"));
        ASSERT_EQ(ErrorCodeOf(answer), "Device not found") << "prefix of " << length << " bytes";
        api.Uninitialize(nullptr);
    }
    WriteText(path, valid);
    EXPECT_TRUE(RestoresTheRack());
}

TEST_F(StateFileFaultsTest, RandomCorruptionsNeverCrash) {
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> offset(0, valid.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), count(1, 8);
    int restored = 0;
    for (int round = 0; round < 200; ++round) {
        std::string corrupt = valid;
        const int changes = count(random);
        for (int i = 0; i < changes; ++i)
            corrupt[offset(random)] = static_cast<char>(byte(random));
        WriteText(path, corrupt);
        Host::Get().Reset(Answer::Scripted, {ButtonReply(0), ButtonReply(0), ButtonReply(0)});
        Session session(path);
        ASSERT_TRUE(session.api.IsInitialized());
        // Whatever was restored answers: a run of every test that reads the restored state.
        if (session.HasRack()) {
            ++restored;
            for (const char* test : {"firmwareValidationTest", "serialNumberFormatTest",
                                     "chassisPowerZoneTest", "NoFaultsFoundTest", "UIDTest"})
                EXPECT_EQ(session.Run(test).GetTag(), xmldef::testResult) << test;
        }
        EXPECT_EQ(session.Command("<catalog/>").GetTag(), "catResult");
    }
    // Most corruptions land in the navigator's cache, which is restored as it stands.
    EXPECT_GT(restored, 0);
}

}  // namespace
}  // namespace faults
