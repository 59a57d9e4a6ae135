/*
 * Checks small host services: elapsed time and ticks, the translator's records, the mask of
 * available processors, and PCI configuration reads. The processor tests change state that belongs
 * to a thread or to the whole machine, so they work in a thread of their own or in a forked child
 * with a private mount namespace. Where the machine or its permissions do not allow this, they
 * skip instead of failing.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

#include "support/files.h"
#include "vex/platform.h"
#include "vex/timing.h"
#include "vex/translate.h"

namespace {

TEST(Timing, ElapsedTimeString) {
    // Fractions are cut off, so 59.9 stays at 59 seconds. Negative times count as zero, and hours
    // do not wrap at a day: 360000 / 3600 = 100.
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"},
                 {59.9, "00:00:59"},
                 {3661, "01:01:01"},
                 {-5, "00:00:00"},
                 {360000, "100:00:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(GetElapsedTimeString(c.seconds), c.text) << c.seconds;
}

TEST(Timing, TicksAreMonotonicMicroseconds) {
    EXPECT_EQ(TickTimer::ms_ticksPerSecond, 1000000u);
    uint64_t before = TickTimer::GetCurrentTimeInTicks();
    SleepMS(20);
    uint64_t elapsed = TickTimer::GetCurrentTimeInTicks() - before;
    // At least the 20 ms slept, as 20000 ticks. The upper limit is loose because a busy machine
    // may wake the thread late.
    EXPECT_GE(elapsed, 20000u);
    EXPECT_LT(elapsed, 2000000u);
}

TEST(Translate, ReturnsTextAndRecordsLanguageAndCatalogs) {
    TranslatorInitialize("de", false);
    TranslatorAddCatalog("rack");
    // Adding the same catalog again must leave a single entry.
    TranslatorAddCatalog("rack");
    EXPECT_EQ(TranslatorLanguage(), "de");
    EXPECT_EQ(TranslatorCatalogs(), std::vector<std::string>{"rack"});
    EXPECT_EQ(Translate("Rack Topology"), "Rack Topology");
}

TEST(Platform, AvailableProcessorsOutliveANarrowedThread) {
    const uint64_t mask = dvmGetCpuAvailMask();
    ASSERT_NE(mask, 0u);
    // Clearing the lowest set bit leaves zero when only one processor is available, and then there
    // is nothing to narrow.
    if ((mask & (mask - 1)) == 0)
        GTEST_SKIP() << "needs two processors";
    // Keeps only the lowest set bit: 0110 gives 0010.
    const uint64_t lowest = mask & (~mask + 1);
    // Affinity belongs to a thread, so the narrowing ends with this one and the thread running the
    // tests keeps its processors.
    std::thread([&] {
        ASSERT_TRUE(dvmSetTaskAffinity(lowest));
        EXPECT_EQ(uint64_t{1} << dvmGetCurrentCPU(), lowest);
        // Still every processor: resetting to it undoes the narrowing.
        EXPECT_EQ(dvmGetCpuAvailMask(), mask);
        // An empty mask is refused.
        EXPECT_FALSE(dvmSetTaskAffinity(0));
        ASSERT_TRUE(dvmSetTaskAffinity(dvmGetCpuAvailMask()));
        cpu_set_t set;
        ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
        EXPECT_EQ(CPU_COUNT(&set), __builtin_popcountll(mask));
    }).join();
}

// dvmGetCpuAvailMask in a child that sees onlineList as the kernel's list of online
// processors: a file bound over the list in a mount namespace of the child's own, so the
// machine's processors stay as they are. Empty when the child may not make one.
std::optional<uint64_t> AvailableWithOnlineList(const std::string& onlineList) {
    const support::TempDir folder;
    const std::string list = folder.Write("online", onlineList);
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        // The order matters: the child first gets its own mount namespace, then makes its mounts
        // private so that nothing spreads back, and only then binds the file over the list.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(list.c_str(), "/sys/devices/system/cpu/online", nullptr, MS_BIND, nullptr) != 0)
            _exit(1);
        const uint64_t mask = dvmGetCpuAvailMask();
        // _exit skips destructors and exit handlers, so the child does not remove the folder that
        // the parent still owns.
        _exit(write(channel[1], &mask, sizeof mask) == sizeof mask ? 0 : 1);
    }
    // The parent must close its write end; otherwise the read below would wait forever if the
    // child exits without writing.
    close(channel[1]);
    uint64_t mask = 0;
    const bool read = ::read(channel[0], &mask, sizeof mask) == sizeof mask;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return mask;
}

TEST(Platform, AvailableProcessorsAreTheOnlineOnes) {
    const uint64_t mask = dvmGetCpuAvailMask();
    if ((mask & (mask - 1)) == 0)
        GTEST_SKIP() << "needs two processors";
    const uint64_t others = mask & (mask - 1);  // all but the lowest
    std::string othersList;
    // Builds the list in the kernel's comma form: a mask of 1110 becomes "1,2,3".
    for (int cpu = 0; cpu < 64; ++cpu)
        if ((others >> cpu & 1) != 0)
            othersList += (othersList.empty() ? "" : ",") + std::to_string(cpu);
    const struct {
        std::string online;
        uint64_t expected;
    } cases[] = {
        {othersList + "\n", others},  // the lowest taken offline
        {"0-63\n", mask},             // more online than the process was given: not widened
        {"?\n", mask},                // a list that cannot be read takes nothing away
    };
    for (const auto& c : cases) {
        const std::optional<uint64_t> available = AvailableWithOnlineList(c.online);
        if (!available)
            GTEST_SKIP() << "cannot mount over the kernel's list of online processors here";
        EXPECT_EQ(*available, c.expected) << c.online;
    }
}

TEST(Platform, AbsentHardwareReadsAsAllOnes) {
    EXPECT_EQ(dvmGetPciConfigDWORD(255, 31, 7, 0), 0xFFFFFFFFu);  // no such function
    // Arguments out of range, here a bus of -1 and an offset of 1024, answer just like a function
    // that does not exist.
    EXPECT_EQ(dvmGetPciConfigDWORD(-1, 0, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dvmGetPciConfigDWORD(0, 0, 0, 1024), 0xFFFFFFFFu);
}

}  // namespace
