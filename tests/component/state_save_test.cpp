// Saving the state file on Uninitialize, and restoring it, against what the path names:
// each case checks the file system afterwards.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "link_race.h"
#include "support/files.h"
#include "support/private_device.h"

namespace {

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look the same to the caller.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // The unnamed stream is destroyed at the end of the statement, so the bytes are flushed and
    // the file closed before the caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct stat Lstat(const std::string& path) {
    // Looks at a link itself, not at its target. On failure the test is marked failed but goes on
    // with an all-zero status.
    struct stat status = {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

// A fresh folder for one case, removed with everything in it.
struct Folder {
    Folder() {
        std::string pattern = ::testing::TempDir() + "/state_save_XXXXXX";
        // mkdtemp replaces the X's in the buffer it is given, so `pattern` holds the real name
        // afterwards. An empty path stands for failure.
        path = mkdtemp(&pattern[0]) != nullptr ? pattern : "";
    }
    ~Folder() {
        // A case may have left the folder without write permission, and its entries could not be
        // removed then.
        chmod(path.c_str(), 0700);
        // unlink fails on folders, so those are still listed when the second loop asks for the
        // names again.
        for (const std::string& name : Names())
            unlink((path + "/" + name).c_str());
        for (const std::string& name : Names()) {
            chmod((path + "/" + name).c_str(), 0700);
            rmdir((path + "/" + name).c_str());
        }
        rmdir(path.c_str());
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // A folder that cannot be opened gives an empty list, and the names come in no particular
        // order.
        if (DIR* listing = opendir(path.c_str())) {
            while (const dirent* entry = readdir(listing))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.push_back(entry->d_name);
            closedir(listing);
        }
        return names;
    }
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> found;
        for (const std::string& name : Names())
            if (name.rfind(".vxst-", 0) == 0)
                found.push_back(name);
        return found;
    }
    std::string path;
};

// An owner other than the test's own (nobody's ids on Debian).
constexpr uid_t kOtherUser = 65534;

mode_t CurrentUmask() {
    // The mask can only be read by setting another one, so the old value is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The using declarations make these members public, because the cases' lambdas and SaveInChild
// reach them from outside the class through a StateSave reference.
class StateSave : public ComponentApiTest {
  public:
    using ComponentApiTest::api;
    using ComponentApiTest::Config;
    using ComponentApiTest::InitializeWithDevice;

    // A component with a device saved to `path`; what it wrote to standard error.
    std::string SaveTo(const std::string& path) {
        // Runs before the capture starts, so the returned text holds only what was written during
        // Uninitialize.
        InitializeWithDevice();
        ::testing::internal::CaptureStderr();
        api.Uninitialize(Config(path).c_str());
        return ::testing::internal::GetCapturedStderr();
    }
    // Starts a component from the file at `path` and runs a test on dev0, which can answer
    // "passed" only if that device came back. Whatever Initialize writes to standard error is
    // dropped. The closing Uninitialize gets no configuration and so names no state file.
    bool RestoresTheDevice(const std::string& path) {
        ::testing::internal::CaptureStderr();
        api.Initialize(Config(path).c_str());
        ::testing::internal::GetCapturedStderr();
        api.RegisterCallback(&EventRecorder::Callback);
        XmlObject answer(api.Execute("<runTest device=\"dev0\" test=\"pass\" retries=\"0\"/>"));
        api.Uninitialize(nullptr);
        return answer.GetAttributeValue("currentState") == "passed";
    }
};

TEST_F(StateSave, WhatThePathNames) {
    // A device of the test's own: a regression can reach no device of the machine.
    const support::TempDir devices;
    const support::PrivateDevice device(devices.Path() + "/null");
    struct Case {
        const char* what;
        // Runs just before the save, in an empty folder of the case's own.
        std::function<std::string(const Folder&)> make;  // gives the path to save to
        // Decides what standard error must hold: nothing after a save, otherwise one line of
        // refusal.
        bool saved;
        std::function<void(StateSave&, const Folder&, const std::string&)> check;
    };
    // Read before any case runs, since the umask cases change the mask of the whole process.
    const mode_t usualMask = CurrentUmask();
    // A new state file saved under `mask` (restored to the usual one afterwards).
    const auto newUnderUmask = [usualMask](mode_t mask, mode_t expected) {
        // The mask is set in `make` and put back in `check`, so it is in force during the save
        // between them. A new file should get 0666 & ~mask: 077 gives 0600 and 002 gives 0664.
        return Case{"a new path under another umask",
                    [mask](const Folder& f) {
                        umask(mask);
                        return f / "state";
                    },
                    true,
                    [usualMask, expected](StateSave&, const Folder&, const std::string& path) {
                        umask(usualMask);
                        // 07777 keeps the permission, set-id and sticky bits and drops the file
                        // type that st_mode also holds.
                        EXPECT_EQ(Lstat(path).st_mode & 07777, expected);
                    }};
    };
    const Case cases[] = {
        {"a regular file keeps its mode, and its owner where the saver may give it away",
         [](const Folder& f) {
             WriteFile(f / "state", "old");
             // Set explicitly, because the mode WriteFile creates the file with depends on the
             // umask.
             chmod((f / "state").c_str(), 0640);
             // Only a privileged process may give a file to another user, so the owner is changed
             // here, and compared below, only when running as root.
             if (geteuid() == 0) {
                 EXPECT_EQ(chown((f / "state").c_str(), kOtherUser, kOtherUser), 0);
             }
             return f / "state";
         },
         true,
         [](StateSave& t, const Folder&, const std::string& path) {
             EXPECT_TRUE(t.RestoresTheDevice(path));
             EXPECT_EQ(Lstat(path).st_mode & 07777, 0640u);
             if (geteuid() == 0) {
                 EXPECT_EQ(Lstat(path).st_uid, kOtherUser);
                 EXPECT_EQ(Lstat(path).st_gid, kOtherUser);
             }
         }},
        {"a new path gets 0666 less the umask", [](const Folder& f) { return f / "state"; }, true,
         [](StateSave& t, const Folder&, const std::string& path) {
             EXPECT_TRUE(t.RestoresTheDevice(path));
             EXPECT_EQ(Lstat(path).st_mode & 07777, 0666u & ~CurrentUmask());
         }},
        // Under other umasks too: a mode fixed in the code would pass under 022 alone.
        newUnderUmask(077, 0600),
        newUnderUmask(002, 0664),
        {"a symbolic link stays one, its target is saved",
         [](const Folder& f) {
             WriteFile(f / "target", "old");
             symlink((f / "target").c_str(), (f / "link").c_str());
             return f / "link";
         },
         true,
         [](StateSave& t, const Folder& f, const std::string& path) {
             EXPECT_TRUE(S_ISLNK(Lstat(path).st_mode));
             // Restoring through the target's own name shows that the state went there and not
             // into a file put in place of the link.
             EXPECT_TRUE(t.RestoresTheDevice(f / "target"));
         }},
        {"a dangling symbolic link",
         [](const Folder& f) {
             symlink((f / "absent").c_str(), (f / "link").c_str());
             return f / "link";
         },
         false,
         [](StateSave&, const Folder& f, const std::string& path) {
             EXPECT_TRUE(S_ISLNK(Lstat(path).st_mode));
             // The save must not create the missing target through the link.
             EXPECT_NE(access((f / "absent").c_str(), F_OK), 0);
         }},
        {"a symbolic link to a device",
         [&device](const Folder& f) {
             symlink(device.Path().c_str(), (f / "link").c_str());
             return f / "link";
         },
         false,
         [&device](StateSave&, const Folder&, const std::string& path) {
             EXPECT_TRUE(S_ISLNK(Lstat(path).st_mode));
             EXPECT_TRUE(device.Unchanged());
         }},
        {"a device", [&device](const Folder&) { return device.Path(); }, false,
         [&device](StateSave&, const Folder&, const std::string&) {
             EXPECT_TRUE(device.Unchanged());
         }},
        {"a FIFO, which Initialize does not wait on either",
         [](const Folder& f) {
             // Nobody holds the other end, so a plain blocking open would hang the test instead of
             // failing it.
             mkfifo((f / "fifo").c_str(), 0600);
             return f / "fifo";
         },
         false,
         [](StateSave& t, const Folder&, const std::string& path) {
             EXPECT_TRUE(S_ISFIFO(Lstat(path).st_mode));
             EXPECT_FALSE(t.RestoresTheDevice(path));
         }},
        {"a folder",
         [](const Folder& f) {
             mkdir((f / "dir").c_str(), 0700);
             return f / "dir";
         },
         false,
         [](StateSave&, const Folder&, const std::string& path) {
             EXPECT_TRUE(S_ISDIR(Lstat(path).st_mode));
         }},
        {"the longest legal name", [](const Folder& f) { return f / std::string(NAME_MAX, 's'); },
         true,
         [](StateSave& t, const Folder&, const std::string& path) {
             // With the name already at NAME_MAX, a temporary named by adding a suffix to it could
             // not be created.
             EXPECT_TRUE(t.RestoresTheDevice(path));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        ASSERT_FALSE(folder.path.empty());
        const std::string path = c.make(folder);
        struct stat before = {};
        // 0 stands for a path that did not exist before the save. For a link this is the inode of
        // the link itself.
        const ino_t inode = lstat(path.c_str(), &before) == 0 ? before.st_ino : 0;
        const std::string stderrText = SaveTo(path);
        if (c.saved) {
            EXPECT_EQ(stderrText, "");
        } else {
            // One line naming the path.
            EXPECT_EQ(stderrText.rfind("vorlan: state file " + path + " not saved (", 0), 0u)
                << stderrText;
            EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), 1) << stderrText;
            if (inode != 0) {
                EXPECT_EQ(Lstat(path).st_ino, inode) << "replaced";
            }
        }
        c.check(*this, folder, path);
        // Holds for saved and refused cases alike, and after any restore done by the check.
        EXPECT_EQ(folder.Temporaries(), std::vector<std::string>{});
    }
}

// Saves a component with a device to `path` in a child process that first calls
// `restrict`; what the child wrote to standard error.
std::string SaveInChild(StateSave& test, const std::string& path,
                        const std::function<void()>& restrict) {
    test.InitializeWithDevice();
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "pipe failed";
    // The component already exists here, so the child inherits a copy of it. What `restrict` takes
    // away is lost in the child only, and the parent can still inspect and restore the file
    // freely.
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        restrict();
        test.api.Uninitialize(StateSave::Config(path).c_str());
        // Leaves without running the exit handlers and static destructors inherited from the test
        // program.
        _exit(0);
    }
    // While the parent kept its own write end open, the read loop below would never see the end of
    // the pipe.
    close(pipeFds[1]);
    std::string text;
    char buffer[256];
    // Reads to the end before waiting, since a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return text;
}

TEST_F(StateSave, AFolderThatCannotHoldATemporaryGetsTheFileWrittenInPlace) {
    Folder folder;
    mkdir((folder / "ro").c_str(), 0700);
    const std::string path = folder / "ro/state";
    WriteFile(path, "old");
    // Mode 0500 forbids new entries in the folder, while the existing file can still be opened for
    // writing.
    chmod((folder / "ro").c_str(), 0500);
    const ino_t inode = Lstat(path).st_ino;
    // Root's capabilities override the folder's mode, so the child has to give them up for the
    // mode to count.
    EXPECT_EQ(SaveInChild(*this, path, support::DropCapabilities), "");
    // The same inode means the old file was rewritten; renaming a temporary over it would have
    // changed the number.
    EXPECT_EQ(Lstat(path).st_ino, inode);
    EXPECT_TRUE(RestoresTheDevice(path));
    EXPECT_EQ(folder.Temporaries(), std::vector<std::string>{});
}

// A save that cannot be completed (here the file-size limit of a full disk) is reported
// and leaves the old file as it was.
TEST_F(StateSave, AFailedWriteKeepsTheOldFile) {
    Folder folder;
    ASSERT_EQ(SaveTo(folder / "probe"), "");
    // The probe shows how large a full state file is, and half of that makes the write stop
    // partway: a probe of 1000 bytes gives a limit of 500.
    const rlim_t half = static_cast<rlim_t>(Lstat(folder / "probe").st_size / 2);
    const std::string path = folder / "state";
    WriteFile(path, "old");
    const std::string stderrText = SaveInChild(*this, path, [half] {
        const rlimit limit{half, half};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
    });
    EXPECT_EQ(stderrText.rfind("vorlan: state file " + path + " not saved (", 0), 0u) << stderrText;
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(folder.Temporaries(), std::vector<std::string>{});
}

// Someone who may write into the folder puts a link in place of the temporary just as the
// host's stream looks at it: the save still goes to the state file, the other file stays.
TEST_F(StateSave, ALinkPutInPlaceOfTheTemporaryIsNotFollowed) {
    Folder folder;
    WriteFile(folder / "victim", "precious");
    // Armed before the save starts, with the prefix of the temporary's name and the file the link
    // should lead to.
    link_race::Arm(folder.path, ".vxst-", folder / "victim");
    const std::string stderrText = SaveTo(folder / "state");
    const bool fired = link_race::Fired();
    link_race::Disarm();
    EXPECT_EQ(ReadFile(folder / "victim"), "precious") << (fired ? "written through the link" : "");
    EXPECT_EQ(stderrText, "");
    EXPECT_TRUE(RestoresTheDevice(folder / "state"));
}

// Two processes may save into one folder: only a temporary whose writer is gone goes.
TEST_F(StateSave, RemovesOnlyTemporariesOfWritersThatAreGone) {
    Folder folder;
    const pid_t gone = support::PidOfAnEndedProcess();
    ASSERT_GT(gone, 0);
    const std::string dead = ".vxst-" + std::to_string(gone) + "-abc123";
    // The parent process is still running during the test, so its id stands for a live writer
    // other than the saver itself.
    const std::string live = ".vxst-" + std::to_string(getppid()) + "-abc123";
    // The last two names carry the ended process's id as well, so only their form can spare them:
    // one has seven characters after the last dash instead of six, the other lacks the prefix.
    const std::vector<std::string> kept = {live, ".vxst-" + std::to_string(gone) + "-abc1234",
                                           "state.tmp." + std::to_string(gone)};
    WriteFile(folder / dead, "x");
    for (const std::string& name : kept)
        WriteFile(folder / name, "x");

    ASSERT_EQ(SaveTo(folder / "state"), "");
    EXPECT_NE(access((folder / dead).c_str(), F_OK), 0);
    for (const std::string& name : kept)
        EXPECT_EQ(access((folder / name).c_str(), F_OK), 0) << name;
}

}  // namespace
