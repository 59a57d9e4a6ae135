// Only a regular file is opened; a FIFO is refused without the open waiting for a writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/regular_file.h"

namespace {

// Puts one path for each outcome of OpenRegularFile into a fresh temporary folder, then checks the
// result, the reason text and the descriptor together for each of them.
TEST(RegularFile, OpensOnlyARegularFileAndNeverWaitsOnAFifo) {
    char folder[] = "/tmp/regular_file_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string regular = std::string(folder) + "/file", fifo = std::string(folder) + "/fifo";
    std::FILE* f = std::fopen(regular.c_str(), "w");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fclose(f), 0);
    // Nothing ever opens the FIFO for writing, so a plain blocking open for reading would hang the
    // test rather than fail it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        base::RegularOpen expected;
        std::string why;
    } cases[] = {
        {regular, base::RegularOpen::kOpened, ""},
        {std::string(folder) + "/absent", base::RegularOpen::kMissing, ""},
        {fifo, base::RegularOpen::kRefused, "a FIFO"},
        {folder, base::RegularOpen::kRefused, "a folder"},
        {regular + "/below", base::RegularOpen::kRefused, "Not a directory"},
    };
    for (const auto& c : cases) {
        // Starts negative, so a call that leaves it alone counts as handing over no descriptor;
        // after kOpened the caller owns the descriptor and closes it.
        int fd = -1;
        std::string why;
        EXPECT_EQ(base::OpenRegularFile(c.path, fd, why), c.expected) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        EXPECT_EQ(fd >= 0, c.expected == base::RegularOpen::kOpened) << c.path;
        if (fd >= 0)
            close(fd);
    }
    std::remove(regular.c_str());
    std::remove(fifo.c_str());
    rmdir(folder);
}

}  // namespace
