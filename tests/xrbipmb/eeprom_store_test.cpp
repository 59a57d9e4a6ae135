// Saving and loading EEPROM images against what the image's path names: each case checks
// the file system afterwards.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "eeprom_store.h"
#include "sim_support.h"
#include "support/files.h"
#include "support/private_device.h"

namespace {

using simtest::TempDir;
using xrbipmb::EepromStore;

// These 64 bytes differ from the three of kOld in both length and content, so a file that was left
// alone or only partly written can't be mistaken for a saved image.
const std::vector<uint8_t> kImage(64, 0xA5);
const std::string kOld = "old";

// Describes the entry itself, not what a symbolic link points to, which is what lets the cases see
// whether a link is still a link. A missing path fails the test and yields a zeroed status.
struct stat Lstat(const std::string& path) {
    struct stat status = {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Finds names that begin with ".xrbe-"; rfind with position 0 matches at the start only. A folder
// that can't be opened gives an empty list, the same as one with nothing left behind.
std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> found;
    if (DIR* listing = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(listing))
            if (std::string(entry->d_name).rfind(".xrbe-", 0) == 0)
                found.push_back(entry->d_name);
        closedir(listing);
    }
    return found;
}

// The mask can only be read by setting it, so it is zero for a moment and then put back. It
// belongs to the whole process: a file made by another thread in between would get too wide a
// mode.
mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Compares the whole content, so trailing bytes of an older, longer file count as a failure too.
bool HoldsImage(const std::string& path) {
    return ReadText(path) == std::string(kImage.begin(), kImage.end());
}

TEST(EepromStore, WhatThePathNames) {
    // A device of the test's own: a regression can reach no device of the machine.
    const TempDir devices;
    const support::PrivateDevice device(devices.Path() + "/null");
    struct Case {
        const char* what;
        // The suffix is 12 characters long, so a rack name of NAME_MAX - 12 makes a file name of
        // exactly NAME_MAX. Anything a save appended to that name for its temporary would be too
        // long.
        std::string rack;  // the image's name is rack + "_0010_01.fru"
        std::function<void(const std::string& folder, const std::string& path)> make;
        bool saved;
        std::function<void(const std::string& folder, const std::string& path)> check;
    };
    const Case cases[] = {
        {"a regular file keeps its mode", "R",
         [](const std::string&, const std::string& path) {
             std::ofstream(path) << kOld;
             // Set explicitly because the umask affects the mode at creation. 0640 also differs
             // from the 0644 of a new image, so a save that forgot the old mode shows up.
             chmod(path.c_str(), 0640);
         },
         true,
         [](const std::string&, const std::string& path) {
             EXPECT_TRUE(HoldsImage(path));
             EXPECT_EQ(Lstat(path).st_mode & 07777, 0640u);
         }},
        {"a new image gets 0644 less the umask", "R", [](const std::string&, const std::string&) {},
         true,
         [](const std::string&, const std::string& path) {
             EXPECT_TRUE(HoldsImage(path));
             // With a umask of 027, for example, 0644 becomes 0640.
             EXPECT_EQ(Lstat(path).st_mode & 07777, 0644u & ~CurrentUmask());
         }},
        {"a symbolic link stays one, its target gets the image", "R",
         [](const std::string& folder, const std::string& path) {
             std::ofstream(folder + "/target") << kOld;
             symlink((folder + "/target").c_str(), path.c_str());
         },
         true,
         [](const std::string& folder, const std::string& path) {
             EXPECT_TRUE(S_ISLNK(Lstat(path).st_mode));
             EXPECT_TRUE(HoldsImage(folder + "/target"));
         }},
        {"a dangling symbolic link", "R",
         [](const std::string& folder, const std::string& path) {
             symlink((folder + "/absent").c_str(), path.c_str());
         },
         false,
         [](const std::string& folder, const std::string& path) {
             EXPECT_TRUE(S_ISLNK(Lstat(path).st_mode));
             // A save that opened the link for writing with creation allowed would have made this
             // target.
             EXPECT_NE(access((folder + "/absent").c_str(), F_OK), 0);
         }},
        {"a symbolic link to a device", "R",
         [&device](const std::string&, const std::string& path) {
             symlink(device.Path().c_str(), path.c_str());
         },
         false,
         [&device](const std::string&, const std::string& path) {
             EXPECT_TRUE(S_ISLNK(Lstat(path).st_mode));
             EXPECT_TRUE(device.Unchanged());
         }},
        {"a FIFO, which a load does not wait on either", "R",
         [](const std::string&, const std::string& path) { mkfifo(path.c_str(), 0600); }, false,
         [](const std::string& folder, const std::string& path) {
             EXPECT_TRUE(S_ISFIFO(Lstat(path).st_mode));
             std::vector<uint8_t> image;
             // Opening a FIFO for reading normally waits for a writer, and there is none here, so
             // a plain blocking open would hang the test.
             EXPECT_FALSE(EepromStore(folder).Load("R", 0x10, 1, kImage.size(), &image));
         }},
        {"a folder", "R",
         [](const std::string&, const std::string& path) { mkdir(path.c_str(), 0700); }, false,
         [](const std::string&, const std::string& path) {
             EXPECT_TRUE(S_ISDIR(Lstat(path).st_mode));
         }},
        {"the longest legal name", std::string(NAME_MAX - 12, 'n'),
         [](const std::string&, const std::string& path) { std::ofstream(path) << kOld; }, true,
         [](const std::string&, const std::string& path) { EXPECT_TRUE(HoldsImage(path)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const EepromStore store(dir.Path());
        const std::string path = store.PathOf(c.rack, 0x10, 1);
        c.make(dir.Path(), path);
        struct stat before = {};
        // Zero stands for "nothing there yet" and skips the inode comparison below.
        const ino_t inode = lstat(path.c_str(), &before) == 0 ? before.st_ino : 0;

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(store.Save(c.rack, 0x10, 1, kImage), c.saved);
        const std::string stderrText = ::testing::internal::GetCapturedStderr();
        if (c.saved) {
            EXPECT_EQ(stderrText, "");
            std::vector<uint8_t> image;
            EXPECT_TRUE(store.Load(c.rack, 0x10, 1, kImage.size(), &image));
            EXPECT_EQ(image, kImage);
        } else {
            // Only the start of the message is fixed; the reason in the parentheses may vary by
            // case.
            EXPECT_EQ(stderrText.rfind("xrbipmb: cannot save EEPROM image " + path + " (", 0), 0u)
                << stderrText;
            if (inode != 0) {
                // An unchanged inode shows that the refused entry is still the same object, not a
                // new one of the same type.
                EXPECT_EQ(Lstat(path).st_ino, inode) << "replaced";
            }
        }
        c.check(dir.Path(), path);
        // Holds for saves that succeed and saves that fail: neither may leave its temporary
        // behind.
        EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{});
    }
}

TEST(EepromStore, AFolderThatCannotHoldATemporaryGetsTheImageWrittenInPlace) {
    TempDir dir;
    const std::string folder = dir.Path() + "/ro";
    mkdir(folder.c_str(), 0700);
    const EepromStore store(folder);
    const std::string path = store.PathOf("R", 0x10, 1);
    std::ofstream(path) << std::string(kImage.size() + 8, 'x');  // longer: cut to the image
    // Without write permission no entry can be added or renamed in the folder, yet the existing
    // file can still be opened for writing.
    chmod(folder.c_str(), 0500);
    const ino_t inode = Lstat(path).st_ino;

    // Capabilities are dropped in a child so that the test process keeps its own. Under root they
    // would override the 0500 mode, and the in-place path would never be taken.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        support::DropCapabilities();
        // Leaves without running destructors, so the child doesn't clean up the parent's temporary
        // folder; the result travels in the exit status.
        _exit(store.Save("R", 0x10, 1, kImage) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Gives write permission back, without which an ordinary user couldn't delete the file inside.
    chmod(folder.c_str(), 0700);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Lstat(path).st_ino, inode) << "renamed over, not written in place";
    EXPECT_TRUE(HoldsImage(path));
    EXPECT_EQ(Temporaries(folder), std::vector<std::string>{});
}

}  // namespace
