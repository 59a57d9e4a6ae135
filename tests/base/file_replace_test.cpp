// The one file writer of base/: what a path may name, the temporaries it leaves to no one,
// and a by-name writer that a link put in place of its temporary cannot steer.
#include "base/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

using support::ReadText;
using support::WriteText;

// The names in a folder other than . and .., sorted.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    FILE* list = popen(("LC_ALL=C ls -A '" + folder + "'").c_str(), "r");
    char line[512];
    while (list != nullptr && fgets(line, sizeof line, list) != nullptr) {
        std::string name = line;
        name.pop_back();
        names.push_back(name);
    }
    if (list != nullptr)
        pclose(list);
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat status = {};
    lstat(path.c_str(), &status);
    return status.st_mode;
}

base::ReplaceRules Rules() {
    base::ReplaceRules rules;
    rules.temporaryPrefix = ".t-";
    return rules;
}

base::Replaced Put(const std::string& path, const std::string& text,
                   const base::ReplaceRules& rules, std::string& why) {
    return base::ReplaceFile(
        path, rules,
        [&text](int fd, std::string&) { return base::WriteAll(fd, text.data(), text.size()); },
        why);
}

TEST(FileReplace, WhatThePathNames) {
    const support::TempDir dir;
    const std::string folder = dir.Path();
    const std::string file = folder + "/file", other = folder + "/other";
    WriteText(file, "old");
    chmod(file.c_str(), 0640);
    WriteText(other, "other");
    ASSERT_EQ(symlink("file", (folder + "/link").c_str()), 0);
    ASSERT_EQ(symlink("missing", (folder + "/dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((folder + "/folder").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/null", (folder + "/device").c_str()), 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);  // reached through /proc, by no name: /dev/stdout to a pipe
    ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(pipeEnds[1])).c_str(),
                      (folder + "/pipe").c_str()),
              0);

    const struct {
        const char* name;
        bool followLink;
        const char* why;      // "" when replaced
        const char* written;  // the file that gets the text
        mode_t mode;          // of that file afterwards
    } cases[] = {
        {"new", true, "", "new", 0604},    // 0606 less the umask 002
        {"file", true, "", "file", 0640},  // kept
        {"link", true, "", "file", 0640},  // followed; the link stays
        {"link", false, "a symbolic link", nullptr, 0},
        {"dangling", true, "a dangling symbolic link", nullptr, 0},
        {"fifo", true, "a FIFO", nullptr, 0},
        {"folder", true, "a folder", nullptr, 0},
        {"device", true, "a device (/dev/null)", nullptr, 0},
        {"pipe", true, "a FIFO through a symbolic link", nullptr, 0},
    };
    const mode_t umaskBefore = umask(002);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.followLink ? "" : ", links refused"));
        WriteText(file, "old");
        base::ReplaceRules rules = Rules();
        rules.followLink = c.followLink;
        rules.newMode = 0606;
        std::string why;
        const std::string text = std::string("to ") + c.name;
        const base::Replaced done = Put(folder + "/" + c.name, text, rules, why);
        EXPECT_EQ(done == base::Replaced::kWhole, c.written != nullptr);
        EXPECT_EQ(done == base::Replaced::kWhole ? "" : why, c.why);
        if (c.written != nullptr) {
            EXPECT_EQ(ReadText(folder + "/" + c.written), text);
            EXPECT_EQ(ModeOf(folder + "/" + c.written) & 07777, c.mode);
        } else {
            EXPECT_EQ(ReadText(file), "old");
        }
        EXPECT_EQ(ReadText(other), "other");
        EXPECT_TRUE(S_ISLNK(ModeOf(folder + "/link")));
        EXPECT_EQ(Listing(folder),
                  (std::vector<std::string>{"dangling", "device", "fifo", "file", "folder", "link",
                                            "new", "other", "pipe"}));
    }
    umask(umaskBefore);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST(FileReplace, AFailedWriteKeepsTheOldFileAndLeavesNothing) {
    const support::TempDir dir;
    const std::string path = dir.Path() + "/file";
    WriteText(path, "old");
    std::string why;
    EXPECT_EQ(base::ReplaceFile(
                  path, Rules(),
                  [](int fd, std::string& problem) {
                      base::WriteAll(fd, "half", 4);
                      problem = "disk full";
                      return false;
                  },
                  why),
              base::Replaced::kNo);
    EXPECT_EQ(why, "disk full");
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"file"});
}

// Someone who can write the folder renames the writer's temporary folder away and puts a
// link in its place, to a folder whose "new" leads to a file of theirs choosing: the
// by-name writer still writes its own temporary, and the other file is untouched.
TEST(FileReplace, AByNameWriterIsNotSteeredByALinkPutInPlaceOfItsTemporary) {
    const support::TempDir dir;
    const std::string folder = dir.Path() + "/shared", trap = dir.Path() + "/trap";
    const std::string victim = dir.Path() + "/victim";
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(trap.c_str(), 0700), 0);
    WriteText(victim, "precious");
    ASSERT_EQ(symlink(victim.c_str(), (trap + "/new").c_str()), 0);

    std::string why;
    const base::Replaced done = base::ReplaceFileByName(
        folder + "/state", Rules(),
        [&](const std::string& path, std::string&) {
            for (const std::string& name : Listing(folder)) {
                const std::string temporary = folder + "/" + name;
                if (rename(temporary.c_str(), (temporary + ".moved").c_str()) != 0 ||
                    symlink(trap.c_str(), temporary.c_str()) != 0)
                    return false;
            }
            WriteText(path, "state");
            return true;
        },
        why);
    EXPECT_EQ(done, base::Replaced::kWhole) << why;
    EXPECT_EQ(ReadText(victim), "precious");
    EXPECT_EQ(ReadText(folder + "/state"), "state");
}

// Two processes may write into one folder: only what a writer that is gone left goes.
TEST(FileReplace, RemovesOnlyTheTemporariesOfWritersThatAreGone) {
    const support::TempDir dir;
    const std::string folder = dir.Path();
    const pid_t gone = support::PidOfAnEndedProcess();
    ASSERT_GT(gone, 0);
    const std::string dead = ".t-" + std::to_string(gone) + "-";
    const std::string live = ".t-" + std::to_string(getppid()) + "-abc123";
    WriteText(folder + "/" + dead + "file01", "x");  // an earlier version's: a file
    ASSERT_EQ(mkdir((folder + "/" + dead + "dir002").c_str(), 0700), 0);
    WriteText(folder + "/" + dead + "dir002/new", "x");
    const std::vector<std::string> kept = {live, dead + "abc1234",
                                           ".u-" + std::to_string(gone) + "-abc123"};
    for (const std::string& name : kept)
        WriteText(folder + "/" + name, "x");

    std::string why;
    ASSERT_EQ(Put(folder + "/file", "new", Rules(), why), base::Replaced::kWhole) << why;
    std::vector<std::string> expected = kept;
    expected.push_back("file");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(folder), expected);
}

}  // namespace
