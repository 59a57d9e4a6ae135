// A temporary folder for the files a test writes.
#pragma once

#include <string>

namespace racktest {

// A folder of its own under the system's temporary folder, removed with its files at the end.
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

}  // namespace racktest
