#include "records.h"

#include <algorithm>

#include "byte_writer.h"
#include "fru_area.h"

namespace xrbipmb {

namespace {

constexpr size_t kHeaderSize = XRBIPMB_RECORD_HEADER_SIZE;
constexpr size_t kEntrySize = 32;
constexpr uint8_t kRequesterAddress = 0x81;  // software ID of a system-side requester

void WriteHeader(ByteWriter& w, const RecordHeader& h, size_t payload) {
    w.Put8(0, static_cast<uint8_t>(h.tag[0]));
    w.Put8(1, static_cast<uint8_t>(h.tag[1]));
    w.Put8(2, 1);
    w.Put8(3, h.instance);
    w.Put16(4, h.chassisAddress);
    w.Put8(6, h.target);
    w.Put8(7, h.hops);
    w.Put32(8, static_cast<uint32_t>(payload));
}

void WriteResponseHeader(ByteWriter& w, uint8_t responder, uint8_t netFn, uint8_t command) {
    const uint8_t netFnLun = static_cast<uint8_t>((netFn | 1) << 2);
    const uint8_t header[2] = {kRequesterAddress, netFnLun};
    w.Put8(0, kRequesterAddress);
    w.Put8(1, netFnLun);
    w.Put8(2, ZeroChecksum(header, 2));
    w.Put8(3, responder);
    w.Put8(4, 0);
    w.Put8(5, command);
}

// A 24-bit current: its low byte, then the upper 16 bits.
void PutCurrent(ByteWriter& w, size_t at, uint32_t current) {
    w.Put8(at, current & 0xFF);
    w.Put16(at + 1, current >> 8);
}

}  // namespace

bool WriteRackRecord(const std::vector<RackEntry>& entries, void* out, size_t capacity) {
    ByteWriter w(out, capacity);
    w.PutBytes(0, "XRBRACK", 8);
    w.Put8(8, 1);
    size_t own = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].serverChassis)
            own = i;
    }
    w.Put8(9, static_cast<uint32_t>(own));
    w.Put32(12, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size() && i < kMaxChassis; ++i) {
        const RackEntry& c = entries[i];
        const size_t e = 16 + i * kEntrySize;
        w.Put16(e + 0, c.recordId);
        w.Put8(e + 2, static_cast<uint32_t>(i));
        w.Put8(e + 3, c.serverChassis ? 1 : 0);
        w.Put16(e + 5, c.productId);
        w.Put16(e + 7, c.icmbAddress);
        w.Put8(e + 9, static_cast<uint32_t>(c.components));
        w.Put8(e + 10, static_cast<uint32_t>(c.bladeSlots));
        w.Put8(e + 11, static_cast<uint32_t>(c.supplies));
        w.Put8(e + 12, static_cast<uint32_t>(c.switches));
        // Serial characters in bytes 16..27, then padding, and a NUL at 28 in any case:
        // bytes 29..31 (firmware, power zone) share the 16-character serial field.
        char serial[kSerialCharacters + 1];
        std::fill(std::begin(serial), std::end(serial), c.serialZeroPadded ? '\0' : ' ');
        serial[kSerialCharacters] = '\0';
        std::copy_n(c.serial.begin(), std::min(c.serial.size(), kSerialCharacters), serial);
        w.PutBytes(e + 16, serial, sizeof(serial));
        w.Put8(e + 29, c.fwMajor);
        w.Put8(e + 30, c.fwMinor);
        w.Put8(e + 31, c.powerZone);
    }
    return w.ok() && capacity >= kRackRecordSize;
}

bool WriteNameRecord(uint8_t selector, uint16_t chassisAddress, const std::string& name, void* out,
                     size_t capacity) {
    ByteWriter w(out, capacity);
    const size_t length = std::min(name.size(), kMaxNameCharacters);
    w.Put8(0, 0x53);
    w.Put8(1, selector);
    w.Put16(2, chassisAddress);
    w.Put8(4, static_cast<uint32_t>(length));
    w.PutBytes(kHeaderSize, name.data(), length);
    w.Put8(kHeaderSize + length, 0);
    return w.ok() && capacity >= kSramInfoSize;
}

bool WriteVornaRecord(const RecordHeader& h, const VornaHealth& v, void* out, size_t capacity) {
    ByteWriter w(out, capacity);
    WriteHeader(w, h, XRBIPMB_VORNA_PAYLOAD);
    const size_t b = kHeaderSize;
    w.Put8(b + XRBIPMB_VORNA_TEMPERATURE, v.temperature);
    w.Put8(b + XRBIPMB_VORNA_VOLT_A, v.voltA);
    w.Put8(b + XRBIPMB_VORNA_VOLT_B, v.voltB);
    w.Put8(b + XRBIPMB_VORNA_FUSE_A, v.fuseA);
    w.Put8(b + XRBIPMB_VORNA_FUSE_B, v.fuseB);
    w.Put8(b + XRBIPMB_VORNA_NET_FUSE_A, v.netFuseA);
    w.Put8(b + XRBIPMB_VORNA_NET_FUSE_B, v.netFuseB);
    w.Put8(b + XRBIPMB_VORNA_NET_SLOT_TYPE, v.netSlotType);
    return w.ok();
}

bool WritePimboRecord(const RecordHeader& h, const PimboHealth& p, void* out, size_t capacity) {
    ByteWriter w(out, capacity);
    WriteHeader(w, h, XRBIPMB_PIMBO_PAYLOAD);
    const size_t b = kHeaderSize;
    w.Put8(b + XRBIPMB_PIMBO_TEMPERATURE, p.temperature);
    w.Put8(b + XRBIPMB_PIMBO_TEMP_A, p.tempA);
    w.Put8(b + XRBIPMB_PIMBO_TEMP_B, p.tempB);
    w.Put8(b + XRBIPMB_PIMBO_LOAD_MODE, p.loadMode);
    w.Put16(b + XRBIPMB_PIMBO_REDUNDANCY, p.redundancy);
    return w.ok();
}

bool WriteQuonRecord(const RecordHeader& h, const PowerSupply& s, void* out, size_t capacity) {
    ByteWriter w(out, capacity);
    WriteHeader(w, h, XRBIPMB_QUON_PAYLOAD);
    const size_t b = kHeaderSize;
    w.Put8(b + XRBIPMB_QUON_CONTROL, s.ctrlReg);
    if (s.present) {
        PutCurrent(w, b + XRBIPMB_QUON_OUT_CURRENT, s.outCur);
        PutCurrent(w, b + XRBIPMB_QUON_MAX_OUT_CURRENT, s.maxOutCur);
        PutCurrent(w, b + XRBIPMB_QUON_MIN_OUT_CURRENT, s.minOutCur);
        w.Put16(b + XRBIPMB_QUON_LINE_VOLTS, s.lineVolts);
        w.PutBytes(b + XRBIPMB_QUON_IN_TEMP, s.inTemp, 3);
        w.PutBytes(b + XRBIPMB_QUON_OUT_TEMP, s.outTemp, 3);
        w.Put8(b + XRBIPMB_QUON_STATUS, s.status);
        w.Put8(b + XRBIPMB_QUON_FW_MAJOR, s.fwMajor);
        w.Put8(b + XRBIPMB_QUON_FW_MINOR, s.fwMinor);
    }
    return w.ok();
}

bool WriteSwitchRecord(const RecordHeader& h, const Switch& s, void* out, size_t capacity) {
    ByteWriter w(out, capacity);
    WriteHeader(w, h, XRBIPMB_SWITCH_PAYLOAD);
    w.Put8(kHeaderSize + XRBIPMB_SWITCH_TYPE, s.type);
    w.Put16(kHeaderSize + XRBIPMB_SWITCH_STATUS, s.status);
    return w.ok();
}

size_t ChassisPayload(size_t bladeSlots) {
    return XRBIPMB_CHASSIS_FIRST_BLADE + XRBIPMB_BLADE_ENTRY_SIZE * bladeSlots;
}

bool WriteChassisRecord(const RecordHeader& h, size_t bladeSlots, const std::vector<Blade>& blades,
                        void* out, size_t capacity) {
    ByteWriter w(out, capacity);
    WriteHeader(w, h, ChassisPayload(bladeSlots));
    w.Put32(kHeaderSize + XRBIPMB_CHASSIS_BLADE_COUNT, static_cast<uint32_t>(bladeSlots));
    for (size_t slot = 1; slot <= bladeSlots; ++slot) {
        const size_t e =
            kHeaderSize + XRBIPMB_CHASSIS_FIRST_BLADE + (slot - 1) * XRBIPMB_BLADE_ENTRY_SIZE;
        w.Put8(e + XRBIPMB_BLADE_SLOT, static_cast<uint32_t>(slot));
        for (const Blade& b : blades) {
            if (b.slot != slot)
                continue;
            w.Put8(e + XRBIPMB_BLADE_MANUFACTURER, b.manufacturer);
            w.Put8(e + XRBIPMB_BLADE_PRESENT, 1);
            w.Put16(e + XRBIPMB_BLADE_PRODUCT_ID, b.productId);
        }
    }
    return w.ok();
}

int WriteDeviceIdResponse(uint8_t responder, uint8_t netFn, uint8_t command,
                          const ManagementProcessor& id, void* out, size_t capacity) {
    ByteWriter w(out, capacity);
    WriteResponseHeader(w, responder, netFn, command);
    const size_t d = kIpmbResponseHeader;
    w.Put8(d + 0, 0x00);  // completion code
    w.Put8(d + 1, id.deviceId);
    w.Put8(d + 2, id.deviceRevision);
    w.Put8(d + 3, id.fwMajor);
    w.Put8(d + 4, id.fwMinor);
    w.Put8(d + 5, id.ipmiVersion);
    w.Put8(d + 6, id.support);
    w.Put8(d + 7, id.manufacturerId & 0xFF);
    w.Put16(d + 8, id.manufacturerId >> 8);
    w.Put16(d + 10, id.productId);
    return w.ok() ? static_cast<int>(d + 12) : -1;
}

int WriteCompletionResponse(uint8_t responder, uint8_t netFn, uint8_t command,
                            uint8_t completionCode, void* out, size_t capacity) {
    ByteWriter w(out, capacity);
    WriteResponseHeader(w, responder, netFn, command);
    w.Put8(kIpmbResponseHeader, completionCode);
    return w.ok() ? static_cast<int>(kIpmbResponseHeader + 1) : -1;
}

int WriteRawResponse(uint8_t responder, uint8_t netFn, uint8_t command, const uint8_t* response,
                     size_t length, void* out, size_t capacity) {
    ByteWriter w(out, capacity);
    WriteResponseHeader(w, responder, netFn, command);
    w.PutBytes(kIpmbResponseHeader, response, length);
    return w.ok() ? static_cast<int>(kIpmbResponseHeader + length) : -1;
}

}  // namespace xrbipmb
