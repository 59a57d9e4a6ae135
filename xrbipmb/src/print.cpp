// Human-readable dumps of the records on standard output (for people at a console;
// the component never calls them).
#include <cstdio>

#include "base/little_endian.h"
#include "xrbipmb/xrbipmb.h"

namespace {

// Skips the 12 bytes ahead of the fields, so offsets in the callers are relative to byte 12 of the
// record.
const uint8_t* Fields(const void* record) {
    return static_cast<const uint8_t*>(record) + 12;
}

}  // namespace

extern "C" {

int print_rack(const void* record) {
    if (record == nullptr)
        return -1;
    const rack* r = static_cast<const rack*>(record);
    // Clamps the count to 0..XRBIPMB_MAX_CHASSIS so that a bad value cannot index past the chassis
    // array.
    const int count = r->chassisCount < 0                     ? 0
                      : r->chassisCount > XRBIPMB_MAX_CHASSIS ? XRBIPMB_MAX_CHASSIS
                                                              : r->chassisCount;
    std::printf("rack: %d chassis\n", count);
    for (int i = 0; i < count; ++i) {
        const chassis_entry& e = r->chassis[i];
        // The %.12s precision stops after 12 characters, so a full-length serial needs no
        // terminator. The minor firmware byte prints in hex: 0x12 shows as 12.
        std::printf("  [%d] record %u product %u icmb 0x%04x serial '%.12s' fw %u.%02x zone %u\n",
                    i, e.recordId, e.productId, e.icmbAddress, e.serialText, e.fwMajor, e.fwMinor,
                    e.powerZone);
    }
    return 0;
}

int print_vorna_health(const void* record) {
    if (record == nullptr)
        return -1;
    const uint8_t* f = Fields(record);
    std::printf(
        "blade enclosure controller: temp %u voltA %u voltB %u fuseA 0x%02x fuseB 0x%02x "
        "netFuseA %u netFuseB %u netSlotType %u\n",
        f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    return 0;
}

int print_pimbo_health(const void* record) {
    if (record == nullptr)
        return -1;
    const uint8_t* f = Fields(record);
    std::printf(
        "power supply enclosure controller: temp %u tempA %u tempB %u loadMode 0x%x "
        "redundancy 0x%03x\n",
        f[0], f[1], f[2], f[3], base::LoadLe16(f + 4));
    return 0;
}

int print_quon_health(const void* record) {
    if (record == nullptr)
        return -1;
    const uint8_t* f = Fields(record);
    if (f[0] == 0) {
        std::printf("power supply: empty position\n");
        return 0;
    }
    std::printf(
        "power supply: ctrl 0x%02x out %u max %u min %u line %u in %u/%u/%u out %u/%u/%u "
        "status 0x%02x fw %u.%02x\n",
        f[0], f[1] + 256 * base::LoadLe16(f + 2), f[4] + 256 * base::LoadLe16(f + 5),
        f[7] + 256 * base::LoadLe16(f + 8), base::LoadLe16(f + 10), f[12], f[13], f[14], f[15],
        f[16], f[17], f[18], f[19], f[20]);
    return 0;
}

int print_switch_health(const void* record) {
    if (record == nullptr)
        return -1;
    const uint8_t* f = Fields(record);
    std::printf("switch: type %u status 0x%04x\n", f[0], base::LoadLe16(f + 1));
    return 0;
}

int print_chassis(const void* record) {
    if (record == nullptr)
        return -1;
    const uint8_t* f = Fields(record);
    const unsigned count = base::LoadLe32(f);
    std::printf("chassis: %u blade positions\n", count);
    // The record lives in a 4096-byte buffer: entries beyond it are not read.
    for (unsigned i = 0; i < count && 16 + (i + 1) * 5 <= XRBIPMB_RECORD_BUFFER_SIZE; ++i) {
        const uint8_t* e = f + 4 + i * 5;
        if (base::LoadLe16(e + 3) != 0) {
            std::printf("  slot %u manufacturer %u product 0x%04x\n", e[1], e[0],
                        base::LoadLe16(e + 3));
        }
    }
    return 0;
}

}  // extern "C"
