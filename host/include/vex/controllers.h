// The two KestolController kinds the host file can declare (docs/host-file.md).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "vex/platform.h"

// Serves EEPROM images held in memory (loaded from files by the host file) by (bus, device).
// Bytes beyond the end of an image read as 0xFF, like an erased part; an EEPROM marked
// failRead throws on every read, to model a faulty device.
class VEX_EXPORT SimulatedKestolController : public KestolController {
  public:
    using KestolController::KestolController;
    ~SimulatedKestolController() override;

    // Adds or replaces the EEPROM at (bus, device); `device` is the 8-bit address (0xA0 style).
    void AddEeprom(uint8_t bus, uint8_t device, std::vector<uint8_t> image, bool failRead = false);

    void OpenI2CChannel() override;
    void ReadI2C(uint8_t bus, uint8_t device, uint8_t* destination, const uint8_t* offset,
                 int count, int offsetLength) override;
    void CloseI2CChannel() override;

    // For tests: how often the channel was opened and closed, and reads served.
    int GetOpenCount() const;
    int GetCloseCount() const;
    int GetReadCount() const;

  private:
    struct Eeprom {
        std::vector<uint8_t> image;
        bool failRead = false;
    };
    mutable std::mutex mutex_;
    std::map<std::pair<uint8_t, uint8_t>, Eeprom> eeproms_;
    int opens_ = 0;
    int closes_ = 0;
    int reads_ = 0;
};

// A management processor controller over Linux i2c-dev: each read is one combined
// write-offset/read transfer (I2C_RDWR) on /dev/i2c-BUS to address device >> 1.
class VEX_EXPORT LinuxI2CController : public KestolController {
  public:
    using KestolController::KestolController;
    ~LinuxI2CController() override;
    void OpenI2CChannel() override;
    void ReadI2C(uint8_t bus, uint8_t device, uint8_t* destination, const uint8_t* offset,
                 int count, int offsetLength) override;
    void CloseI2CChannel() override;
};
