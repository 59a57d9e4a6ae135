// The saved images follow the same file-system rules as the component's state file: a save
// replaces only a regular file (through a symbolic link, its target) or makes a new one,
// through the one file writer of base/ (compiled into the simulator, so it links nothing of
// the component), keeping the old file's owner and mode; a load reads only regular files.
#include "eeprom_store.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file_replace.h"
#include "base/regular_file.h"

namespace xrbipmb {

namespace {

void Ignore(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "xrbipmb: %s: %s, ignored\n", path.c_str(), why.c_str());
}

}  // namespace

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
    int fd = -1;
    std::string why;
    switch (base::OpenRegularFile(path, fd, why)) {
        case base::RegularOpen::kMissing:
            return false;  // never saved
        case base::RegularOpen::kRefused:
            Ignore(path, why);
            return false;
        case base::RegularOpen::kOpened:
            break;
    }
    FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        Ignore(path, std::strerror(errno));
        close(fd);
        return false;
    }
    std::vector<uint8_t> bytes(size + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got != size) {
        Ignore(path, "not an EEPROM image of " + std::to_string(size) + " bytes");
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
    base::ReplaceRules rules;
    rules.temporaryPrefix = ".xrbe-";  // ".xrbe-<pid>-XXXXXX": short whatever the image's name
    rules.newMode = 0644;
    rules.inPlaceWhenFolderRefuses = true;
    std::string why;
    const bool ok =
        base::ReplaceFile(path, rules, image.data(), image.size(), why) != base::Replaced::kNo;
    if (!ok)
        std::fprintf(stderr, "xrbipmb: cannot save EEPROM image %s (%s)\n", path.c_str(),
                     why.c_str());
    return ok;
}

}  // namespace xrbipmb
