#include "eeprom_store.h"

#include <fcntl.h>
#include <unistd.h>
#include <cctype>
#include <cstdio>

namespace xrbipmb {

std::string EepromStore::PathOf(const std::string& rackName, uint16_t chassis,
                                uint8_t device) const {
    std::string name;
    for (char c : rackName) {
        const bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        name.push_back(keep ? c : '_');
    }
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "_%04x_%02x.fru", chassis, device);
    return folder_ + "/" + name + suffix;
}

bool EepromStore::Load(const std::string& rackName, uint16_t chassis, uint8_t device, size_t size,
                       std::vector<uint8_t>* image) const {
    if (!enabled())
        return false;
    const std::string path = PathOf(rackName, chassis, device);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::vector<uint8_t> bytes(size + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got != size) {
        std::fprintf(stderr, "xrbipmb: %s: not an EEPROM image of %zu bytes, ignored\n",
                     path.c_str(), size);
        return false;
    }
    bytes.resize(size);
    *image = std::move(bytes);
    return true;
}

bool EepromStore::Save(const std::string& rackName, uint16_t chassis, uint8_t device,
                       const std::vector<uint8_t>& image) const {
    if (!enabled())
        return true;
    const std::string path = PathOf(rackName, chassis, device);
    const std::string temp = path + ".tmp." + std::to_string(getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = fd >= 0;
    size_t done = 0;
    while (ok && done < image.size()) {
        const ssize_t n = write(fd, image.data() + done, image.size() - done);
        if (n <= 0) {
            ok = false;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    if (fd >= 0) {
        ok = fsync(fd) == 0 && ok;
        ok = close(fd) == 0 && ok;
    }
    if (ok)
        ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::fprintf(stderr, "xrbipmb: cannot save EEPROM image %s\n", path.c_str());
        std::remove(temp.c_str());
    }
    return ok;
}

}  // namespace xrbipmb
