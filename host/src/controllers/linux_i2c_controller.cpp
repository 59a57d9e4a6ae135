// A KestolController over Linux i2c-dev.
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "controllers/i2c_arguments.h"
#include "vex/controllers.h"
#include "vex/strings.h"

LinuxI2CController::~LinuxI2CController() = default;

// Each read opens its own bus device, so there is no channel state to keep.
void LinuxI2CController::OpenI2CChannel() {}
void LinuxI2CController::CloseI2CChannel() {}

void LinuxI2CController::ReadI2C(uint8_t bus, uint8_t device, uint8_t* destination,
                                 const uint8_t* offset, int count, int offsetLength) {
    CheckI2CReadArguments(destination, offset, count, offsetLength);
    if (count == 0)
        return;
    // An i2c_msg length is 16 bits.
    if (count > 0xFFFF)
        throw VexError("Invalid I2C read", "more than 65535 bytes in one read");
    std::string path = "/dev/i2c-" + std::to_string(bus);
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        throw VexError("I2C read failed", path + ": " + std::strerror(error));
    }
    uint8_t offsetBytes[2] = {offset[0], offsetLength == 2 ? offset[1] : uint8_t{0}};
    // The host names EEPROMs by their 8-bit bus address (0xA0); Linux wants the 7-bit one.
    uint16_t address = static_cast<uint16_t>(device >> 1);
    i2c_msg messages[2] = {};
    messages[0].addr = address;
    messages[0].flags = 0;
    messages[0].len = static_cast<uint16_t>(offsetLength);
    messages[0].buf = offsetBytes;
    messages[1].addr = address;
    messages[1].flags = I2C_M_RD;
    messages[1].len = static_cast<uint16_t>(count);
    messages[1].buf = destination;
    i2c_rdwr_ioctl_data transfer = {messages, 2};
    int result = ::ioctl(fd, I2C_RDWR, &transfer);
    int error = errno;
    ::close(fd);
    if (result < 0)
        throw VexError("I2C read failed", strprintf("%s address 0x%02x: %s", path.c_str(), address,
                                                    std::strerror(error)));
}
