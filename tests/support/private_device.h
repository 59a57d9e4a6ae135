// A device node of a test's own, for tests of writers that must refuse a device: a writer
// that wrongly truncates or replaces it can change nothing outside the test's folder.
#pragma once

#include <string>

namespace support {

// As root: /dev/null bound over an empty file at `path`, in a mount namespace that the
// calling thread makes its own (private propagation, so the machine's mounts never see it);
// a mount point cannot be renamed over or removed, and writes to it are discarded. Without
// the right to make a namespace: a Unix socket at `path`, which a writer refuses for the
// same reason as a device (not a regular file). Unmounted when destroyed.
class PrivateDevice {
  public:
    explicit PrivateDevice(std::string path);
    ~PrivateDevice();
    PrivateDevice(const PrivateDevice&) = delete;
    PrivateDevice& operator=(const PrivateDevice&) = delete;

    const std::string& Path() const { return path; }
    // True when the node is a character device (else a socket), and it is still the
    // node this object made.
    bool IsDevice() const { return mounted; }
    bool Unchanged() const;

  private:
    std::string path;
    bool mounted = false;
};

}  // namespace support
