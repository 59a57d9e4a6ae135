// TickTimer arithmetic and the file helpers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "util/file_util.h"
#include "vex/timing.h"

namespace {

// Checks the tick timer against a real sleep, and the existence and lock helpers against real
// files in the temporary folder. Elapsed time is bracketed rather than matched, with bounds taken
// from tick counts read just before the seconds. The file tests remove what they create.
TEST(TickTimerTest, ElapsedTimeIsTicksOverTheHostRate) {
    TickTimer timer;
    timer.Start();
    EXPECT_LT(timer.GetElapsedSeconds(), 0.5);
    SleepMS(30);
    const TickTimer copy(timer);
    const uint64_t ticks = timer.GetElapsedTicks();
    const double seconds = timer.GetElapsedSeconds();
    // A sleep may overrun, so only a lower bound holds: at 1000 ticks a second it would be 30.
    EXPECT_GE(ticks, TickTimer::ms_ticksPerSecond * 30 / 1000);
    // Seconds are read after the ticks; one tick of slack absorbs the rounding difference of
    // x87 arithmetic (i386 keeps the quotient in extended precision).
    const double tick = 1.0 / TickTimer::ms_ticksPerSecond;
    EXPECT_GE(seconds + tick, static_cast<double>(ticks) / TickTimer::ms_ticksPerSecond);
    EXPECT_LT(seconds, static_cast<double>(ticks) / TickTimer::ms_ticksPerSecond + 0.5);
    EXPECT_GE(copy.GetElapsedTicks(), ticks);  // the copy keeps the start
    timer.Start();
    EXPECT_LT(timer.GetElapsedTicks(), ticks);
}

TEST(FileUtilTest, FileExistsForReadableFilesAndDirectories) {
    const std::string path = ::testing::TempDir() + "fwb_exists.txt";
    // A file left by an earlier run would fail the first check.
    std::remove(path.c_str());
    EXPECT_FALSE(FileExists(path));
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(FileExists(::testing::TempDir()));
    std::remove(path.c_str());
}

TEST(FileUtilTest, LockAndUnlockKeepThePositionAndReportFailure) {
    const std::string path = ::testing::TempDir() + "fwb_lock.txt";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "0123456789", 10), 10);
    // Offset 4 is neither start nor end of the ten bytes, so a position moved by locking shows.
    lseek(fd, 4, SEEK_SET);
    EXPECT_EQ(lockfile(fd), 0);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 4);
    EXPECT_EQ(unlockfile(fd), 0);
    close(fd);
    // The descriptor is closed by now, so locking it must fail.
    EXPECT_EQ(lockfile(fd), -1);
    EXPECT_EQ(unlockfile(-1), -1);
    std::remove(path.c_str());
}

}  // namespace
