// Non-volatile EEPROMs: images that were written are kept as files in a folder and
// read back by the next process, one file per rack, chassis and device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xrbipmb {

class EepromStore {
  public:
    explicit EepromStore(std::string folder) : folder_(std::move(folder)) {}

    bool enabled() const { return !folder_.empty(); }

    // "<rack>_<chassis as 4 hex digits>_<device as 2 hex digits>.fru"; characters of the
    // rack name other than letters, digits, '-' and '_' become '_'.
    std::string PathOf(const std::string& rackName, uint16_t chassis, uint8_t device) const;

    // True and the image when a saved image of exactly `size` bytes exists as a regular
    // file (a symbolic link to one included); anything else is ignored with a line on
    // standard error.
    bool Load(const std::string& rackName, uint16_t chassis, uint8_t device, size_t size,
              std::vector<uint8_t>* image) const;

    // Replaces a regular file (a symbolic link's target, the link kept) or makes a new
    // one: writes a short temporary in the same folder and renames it over the old file,
    // with the old file's owner and mode, so a reader sees the old or the new image, never
    // a partial one. Where the folder cannot hold a temporary, an existing image is
    // rewritten in place. False, with a line on standard error, when the path names
    // anything else (a dangling link, a device, a FIFO, a folder) or the write fails.
    bool Save(const std::string& rackName, uint16_t chassis, uint8_t device,
              const std::vector<uint8_t>& image) const;

  private:
    std::string folder_;
};

}  // namespace xrbipmb
