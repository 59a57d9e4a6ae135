// Human-readable dumps of the records on standard output (for people at a console;
// the component never calls them).
#include <cstdio>

#include "base/little_endian.h"
#include "xrbipmb/xrbipmb.h"

namespace {

const uint8_t* Fields(const void* record) {
    return static_cast<const uint8_t*>(record) + XRBIPMB_RECORD_HEADER_SIZE;
}

// A current: its low byte + 256 x the 16-bit value after it.
unsigned Current(const uint8_t* p) {
    return p[0] + 256 * base::LoadLe16(p + 1);
}

}  // namespace

extern "C" {

int print_rack(const void* record) {
    if (record == nullptr)
        return -1;
    const rack* r = static_cast<const rack*>(record);
    const int count = r->chassisCount < 0                     ? 0
                      : r->chassisCount > XRBIPMB_MAX_CHASSIS ? XRBIPMB_MAX_CHASSIS
                                                              : r->chassisCount;
    std::printf("rack: %d chassis\n", count);
    for (int i = 0; i < count; ++i) {
        const chassis_entry& e = r->chassis[i];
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
        f[XRBIPMB_VORNA_TEMPERATURE], f[XRBIPMB_VORNA_VOLT_A], f[XRBIPMB_VORNA_VOLT_B],
        f[XRBIPMB_VORNA_FUSE_A], f[XRBIPMB_VORNA_FUSE_B], f[XRBIPMB_VORNA_NET_FUSE_A],
        f[XRBIPMB_VORNA_NET_FUSE_B], f[XRBIPMB_VORNA_NET_SLOT_TYPE]);
    return 0;
}

int print_pimbo_health(const void* record) {
    if (record == nullptr)
        return -1;
    const uint8_t* f = Fields(record);
    std::printf(
        "power supply enclosure controller: temp %u tempA %u tempB %u loadMode 0x%x "
        "redundancy 0x%03x\n",
        f[XRBIPMB_PIMBO_TEMPERATURE], f[XRBIPMB_PIMBO_TEMP_A], f[XRBIPMB_PIMBO_TEMP_B],
        f[XRBIPMB_PIMBO_LOAD_MODE], base::LoadLe16(f + XRBIPMB_PIMBO_REDUNDANCY));
    return 0;
}

int print_quon_health(const void* record) {
    if (record == nullptr)
        return -1;
    const uint8_t* f = Fields(record);
    if (f[XRBIPMB_QUON_CONTROL] == 0) {
        std::printf("power supply: empty position\n");
        return 0;
    }
    std::printf(
        "power supply: ctrl 0x%02x out %u max %u min %u line %u in %u/%u/%u out %u/%u/%u "
        "status 0x%02x fw %u.%02x\n",
        f[XRBIPMB_QUON_CONTROL], Current(f + XRBIPMB_QUON_OUT_CURRENT),
        Current(f + XRBIPMB_QUON_MAX_OUT_CURRENT), Current(f + XRBIPMB_QUON_MIN_OUT_CURRENT),
        base::LoadLe16(f + XRBIPMB_QUON_LINE_VOLTS), f[XRBIPMB_QUON_IN_TEMP],
        f[XRBIPMB_QUON_IN_TEMP + 1], f[XRBIPMB_QUON_IN_TEMP + 2], f[XRBIPMB_QUON_OUT_TEMP],
        f[XRBIPMB_QUON_OUT_TEMP + 1], f[XRBIPMB_QUON_OUT_TEMP + 2], f[XRBIPMB_QUON_STATUS],
        f[XRBIPMB_QUON_FW_MAJOR], f[XRBIPMB_QUON_FW_MINOR]);
    return 0;
}

int print_switch_health(const void* record) {
    if (record == nullptr)
        return -1;
    const uint8_t* f = Fields(record);
    std::printf("switch: type %u status 0x%04x\n", f[XRBIPMB_SWITCH_TYPE],
                base::LoadLe16(f + XRBIPMB_SWITCH_STATUS));
    return 0;
}

int print_chassis(const void* record) {
    if (record == nullptr)
        return -1;
    const uint8_t* f = Fields(record);
    const unsigned count = base::LoadLe32(f + XRBIPMB_CHASSIS_BLADE_COUNT);
    std::printf("chassis: %u blade positions\n", count);
    // The record lives in a 4096-byte buffer: entries beyond it are not read.
    constexpr unsigned kFirst = XRBIPMB_RECORD_HEADER_SIZE + XRBIPMB_CHASSIS_FIRST_BLADE;
    for (unsigned i = 0;
         i < count && kFirst + (i + 1) * XRBIPMB_BLADE_ENTRY_SIZE <= XRBIPMB_RECORD_BUFFER_SIZE;
         ++i) {
        const uint8_t* e = f + XRBIPMB_CHASSIS_FIRST_BLADE + i * XRBIPMB_BLADE_ENTRY_SIZE;
        const unsigned product = base::LoadLe16(e + XRBIPMB_BLADE_PRODUCT_ID);
        if (product != 0) {
            std::printf("  slot %u manufacturer %u product 0x%04x\n", e[XRBIPMB_BLADE_SLOT],
                        e[XRBIPMB_BLADE_MANUFACTURER], product);
        }
    }
    return 0;
}

}  // extern "C"
