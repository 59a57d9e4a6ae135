/*
 * Puts a non-regular file at a path: /dev/null bound over it when root can do so, otherwise a Unix
 * socket. The mounted flag records which way was taken, and both the check and the teardown follow
 * it.
 */
#include "support/private_device.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace support {

namespace {

bool BindNullOver(const std::string& path) {
    // O_EXCL makes an existing path fail, so the unlink below removes only a file created here.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    close(fd);
    // Propagation must be private before the bind, or the mount could reach the parent namespace.
    if (unshare(CLONE_NEWNS) == 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount("/dev/null", path.c_str(), nullptr, MS_BIND, nullptr) == 0)
        return true;
    // The socket fallback can bind only to a name that is free.
    unlink(path.c_str());
    return false;
}

void BindSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    close(fd);  // the socket file stays
}

}  // namespace

PrivateDevice::PrivateDevice(std::string givenPath) : path(std::move(givenPath)) {
    mounted = geteuid() == 0 && BindNullOver(path);
    if (!mounted)
        BindSocket(path);
}

PrivateDevice::~PrivateDevice() {
    // A mount point cannot be unlinked, so the unmount comes first.
    if (mounted)
        umount2(path.c_str(), MNT_DETACH);
    unlink(path.c_str());
}

bool PrivateDevice::Unchanged() const {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return false;
    return mounted ? S_ISCHR(status.st_mode) : S_ISSOCK(status.st_mode);
}

}  // namespace support
