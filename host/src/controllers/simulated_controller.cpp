// A KestolController that serves EEPROM images from memory.
#include <cstring>

#include "controllers/i2c_arguments.h"
#include "vex/controllers.h"
#include "vex/strings.h"

// Serves EEPROM reads from byte images held in a map keyed by bus and device, and counts channel
// opens, channel closes and answered reads. One mutex guards the map and the three counters, and
// each method takes it, so images can be added while other threads read. A read validates its
// arguments, finds the image and then fills the destination. It does not look at the open and
// close counts, so a read works without an open channel.
SimulatedKestolController::~SimulatedKestolController() = default;

void SimulatedKestolController::AddEeprom(uint8_t bus, uint8_t device, std::vector<uint8_t> image,
                                          bool failRead) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Creates the entry or finds the existing one, so adding the same bus and device again
    // replaces both the image and the failure flag.
    Eeprom& eeprom = eeproms_[{bus, device}];
    eeprom.image = std::move(image);
    eeprom.failRead = failRead;
}

void SimulatedKestolController::OpenI2CChannel() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++opens_;
}

void SimulatedKestolController::CloseI2CChannel() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++closes_;
}

void SimulatedKestolController::ReadI2C(uint8_t bus, uint8_t device, uint8_t* destination,
                                        const uint8_t* offset, int count, int offsetLength) {
    uint32_t start = CheckI2CReadArguments(destination, offset, count, offsetLength);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = eeproms_.find({bus, device});
    if (it == eeproms_.end())
        throw VexError(strprintf("No EEPROM at bus %x device %x", bus, device), GetName());
    if (it->second.failRead)
        throw VexError("I2C read failed", strprintf("%s: bus %u device %x does not answer",
                                                    GetName().c_str(), bus, device));
    // Reached only once an answering EEPROM is found, so reads that throw are not counted.
    ++reads_;
    // An erased EEPROM reads as 0xFF, and so does every byte past the end of the image.
    const std::vector<uint8_t>& image = it->second.image;
    std::memset(destination, 0xFF, static_cast<size_t>(count));
    // Guards the subtraction below, which would wrap for an offset past the end. With a 256-byte
    // image, offset 250 and count 16, 6 bytes are copied and the last 10 stay 0xFF.
    if (start < image.size()) {
        size_t available = image.size() - start;
        size_t n = static_cast<size_t>(count) < available ? static_cast<size_t>(count) : available;
        if (n != 0)
            std::memcpy(destination, image.data() + start, n);
    }
}

int SimulatedKestolController::GetOpenCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opens_;
}
int SimulatedKestolController::GetCloseCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closes_;
}
int SimulatedKestolController::GetReadCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_;
}
