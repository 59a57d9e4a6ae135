// PCI configuration space through sysfs and physical memory through /dev/mem.
#define _FILE_OFFSET_BITS 64  // physical addresses above 2 GiB on the 32-bit target

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <limits>

#include "base/little_endian.h"
#include "vex/platform.h"

namespace {

// Closes its descriptor on leaving scope, so each early return in the functions below releases it.
// Copying is deleted because two owners would close the same descriptor twice.
class FileDescriptor {
  public:
    FileDescriptor(const char* path, int flags) : fd_(::open(path, flags | O_CLOEXEC)) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Refuses an address that off_t cannot represent, which a bare cast would turn into a different or
// negative offset. offset is written only on success.
bool ToOffset(uint64_t address, off_t& offset) {
    if (address > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
        return false;
    offset = static_cast<off_t>(address);
    return true;
}

}  // namespace

uint32_t dvmGetPciConfigDWORD(int bus, int device, int function, int reg) {
    // Extended configuration space is 4096 bytes: 1024 dwords.
    if (bus < 0 || bus > 255 || device < 0 || device > 31 || function < 0 || function > 7 ||
        reg < 0 || reg >= 1024)
        return 0xFFFFFFFFu;
    char path[64];
    std::snprintf(path, sizeof(path), "/sys/bus/pci/devices/0000:%02x:%02x.%x/config", bus, device,
                  function);
    FileDescriptor file(path, O_RDONLY);
    if (file.get() < 0)
        return 0xFFFFFFFFu;
    unsigned char bytes[4];
    if (::pread(file.get(), bytes, sizeof(bytes), static_cast<off_t>(reg) * 4) != 4)
        return 0xFFFFFFFFu;
    // Configuration space is little-endian.
    return base::LoadLe32(bytes);
}

// 0xFF reports a failure but is also a possible memory value, so the result alone cannot tell them
// apart.
uint8_t dvmGetPhysicalByte(uint64_t address, int /*flags*/) {
    off_t offset = 0;
    if (!ToOffset(address, offset))
        return 0xFF;
    FileDescriptor memory("/dev/mem", O_RDONLY | O_SYNC);
    uint8_t value = 0xFF;
    if (memory.get() < 0 || ::pread(memory.get(), &value, 1, offset) != 1)
        return 0xFF;
    return value;
}

void dvmSetPhysicalByte(uint64_t address, int /*flags*/, uint8_t value) {
    off_t offset = 0;
    if (!ToOffset(address, offset))
        return;
    FileDescriptor memory("/dev/mem", O_RDWR | O_SYNC);
    if (memory.get() < 0)
        return;
    if (::pwrite(memory.get(), &value, 1, offset) != 1) {
        // Ignored by contract: the caller has no way to act on it.
    }
}
