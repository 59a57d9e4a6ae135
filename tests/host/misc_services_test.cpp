#include <gtest/gtest.h>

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

TEST(Platform, AffinityRoundTrip) {
    uint64_t mask = dvmGetCpuAvailMask();
    ASSERT_NE(mask, 0u);
    uint64_t lowest = mask & (~mask + 1);
    ASSERT_TRUE(dvmSetTaskAffinity(lowest));
    EXPECT_EQ(dvmGetCpuAvailMask(), lowest);
    EXPECT_EQ(uint64_t{1} << dvmGetCurrentCPU(), lowest);
    EXPECT_FALSE(dvmSetTaskAffinity(0));
    EXPECT_TRUE(dvmSetTaskAffinity(mask));
}

TEST(Platform, AbsentHardwareReadsAsAllOnes) {
    EXPECT_EQ(dvmGetPciConfigDWORD(255, 31, 7, 0), 0xFFFFFFFFu);  // no such function
    EXPECT_EQ(dvmGetPciConfigDWORD(-1, 0, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dvmGetPciConfigDWORD(0, 0, 0, 1024), 0xFFFFFFFFu);
}

}  // namespace
