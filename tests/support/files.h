// Files of the test programs: the build's and the source tree's paths, private temporary
// files and folders, whole-file reads and writes, permission checks that hold for root.
#pragma once

#include <sys/types.h>

#include <string>

namespace support {

std::string BuildPath(const std::string& relative);   // under the build folder
std::string SourcePath(const std::string& relative);  // under the source tree

// A path private to this process under the temporary folder ($TMPDIR or /tmp); the
// caller removes what it writes there.
std::string TempPath(const std::string& name);

// A folder of its own under the temporary folder, removed with its files at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path; }
    // Writes text to NAME in the folder and returns its path.
    std::string Write(const std::string& name, const std::string& text) const;

  private:
    std::string path;
};

// The whole file ("" when it cannot be read); and a file replaced by text.
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// Drops the process's effective capabilities, so that even root obeys the permission bits
// of files and folders. For a child process of a test: the test program itself keeps them.
void DropCapabilities();

// The pid of a child that has ended and been reaped: for a while no running process has it,
// as for the writer of a temporary that a killed process left behind.
pid_t PidOfAnEndedProcess();

}  // namespace support
