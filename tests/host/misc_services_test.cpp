#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

#include "vex/platform.h"
#include "vex/timing.h"
#include "vex/translate.h"

namespace {

TEST(Timing, ElapsedTimeString) {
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
    EXPECT_GE(elapsed, 20000u);
    EXPECT_LT(elapsed, 2000000u);
}

TEST(Translate, ReturnsTextAndRecordsLanguageAndCatalogs) {
    TranslatorInitialize("de", false);
    TranslatorAddCatalog("rack");
    TranslatorAddCatalog("rack");
    EXPECT_EQ(TranslatorLanguage(), "de");
    EXPECT_EQ(TranslatorCatalogs(), std::vector<std::string>{"rack"});
    EXPECT_EQ(Translate("Rack Topology"), "Rack Topology");
}

TEST(Platform, AvailableProcessorsOutliveANarrowedThread) {
    const uint64_t mask = dvmGetCpuAvailMask();
    ASSERT_NE(mask, 0u);
    if ((mask & (mask - 1)) == 0)
        GTEST_SKIP() << "needs two processors";
    const uint64_t lowest = mask & (~mask + 1);
    std::thread([&] {
        ASSERT_TRUE(dvmSetTaskAffinity(lowest));
        EXPECT_EQ(uint64_t{1} << dvmGetCurrentCPU(), lowest);
        // Still every processor: resetting to it undoes the narrowing.
        EXPECT_EQ(dvmGetCpuAvailMask(), mask);
        EXPECT_FALSE(dvmSetTaskAffinity(0));
        ASSERT_TRUE(dvmSetTaskAffinity(dvmGetCpuAvailMask()));
        cpu_set_t set;
        ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
        EXPECT_EQ(CPU_COUNT(&set), __builtin_popcountll(mask));
    }).join();
}

TEST(Platform, AbsentHardwareReadsAsAllOnes) {
    EXPECT_EQ(dvmGetPciConfigDWORD(255, 31, 7, 0), 0xFFFFFFFFu);  // no such function
    EXPECT_EQ(dvmGetPciConfigDWORD(-1, 0, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dvmGetPciConfigDWORD(0, 0, 0, 1024), 0xFFFFFFFFu);
}

}  // namespace
