// A file is read up to its limit and one byte more, never whole: a device without end is
// refused as too large, and a file of exactly the limit is read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "base/bounded_read.h"

namespace {

std::string FileOf(size_t size) {
    char path[] = "/tmp/bounded_read_XXXXXX";
    const int fd = mkstemp(path);
    const std::string bytes(size, 'x');
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    return path;
}

TEST(BoundedRead, ReadsUpToTheLimitAndRefusesWhatLiesBeyond) {
    const std::string exact = FileOf(100), over = FileOf(101);
    const struct {
        std::string path;
        base::BoundedRead expected;
        size_t size;
    } cases[] = {
        {exact, base::BoundedRead::kRead, 100},
        {over, base::BoundedRead::kTooLarge, 0},
        {"/dev/zero", base::BoundedRead::kTooLarge, 0},
        {"/nonexistent/file", base::BoundedRead::kUnreadable, 0},
    };
    for (const auto& c : cases) {
        std::string bytes = "stale";
        EXPECT_EQ(base::ReadFileUpTo(c.path, 100, bytes), c.expected) << c.path;
        EXPECT_EQ(bytes.size(), c.size) << c.path;
    }
    std::remove(exact.c_str());
    std::remove(over.c_str());
}

// A pipe hands its bytes over in pieces: every piece up to the end is read, and one byte
// past the limit is refused.
TEST(BoundedRead, ReadsADescriptorToItsEndInWhateverPiecesItGives) {
    for (const size_t limit : {size_t{20000}, size_t{19999}}) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const std::string sent(20000, 'p');
        std::thread writer([&] {
            for (size_t at = 0; at < sent.size(); at += 1000)
                EXPECT_EQ(write(ends[1], sent.data() + at, 1000), 1000);
            close(ends[1]);
        });
        std::string bytes;
        const base::BoundedRead read = base::ReadUpTo(ends[0], limit, bytes);
        close(ends[0]);
        writer.join();
        if (limit == sent.size()) {
            EXPECT_EQ(read, base::BoundedRead::kRead);
            EXPECT_EQ(bytes, sent);
        } else {
            EXPECT_EQ(read, base::BoundedRead::kTooLarge);
            EXPECT_TRUE(bytes.empty());
        }
    }
}

}  // namespace
