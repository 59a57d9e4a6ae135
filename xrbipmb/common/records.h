// Byte layouts of the answers the library gives: rack record, name records, health and
// chassis records, Get Device ID responses. Every writer checks the buffer's capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <vector>

#include "record_values.h"
#include "xrbipmb/xrbipmb.h"

namespace xrbipmb {

// Header of the health and chassis records (bytes 0-11): tag characters, version 1,
// instance, chassis address, target address, hops, payload length.
struct RecordHeader {
    char tag[2];
    uint8_t instance;
    uint16_t chassisAddress;
    uint8_t target;
    uint8_t hops;
};

constexpr size_t kRackRecordSize = 400;
constexpr size_t kSramInfoSize = 112;
constexpr size_t kIpmbResponseHeader = 6;

// Entries beyond kMaxChassis are not written; the count says how many there are.
bool WriteRackRecord(const std::vector<RackEntry>& entries, void* out, size_t capacity);
bool WriteNameRecord(uint8_t selector, uint16_t chassisAddress, const std::string& name, void* out,
                     size_t capacity);
// Field layouts: the XRBIPMB_VORNA_, _PIMBO_, _QUON_, _SWITCH_ and _CHASSIS_ offsets of
// the public header.
bool WriteVornaRecord(const RecordHeader& h, const VornaHealth& v, void* out, size_t capacity);
bool WritePimboRecord(const RecordHeader& h, const PimboHealth& p, void* out, size_t capacity);
bool WriteQuonRecord(const RecordHeader& h, const PowerSupply& s, void* out, size_t capacity);
bool WriteSwitchRecord(const RecordHeader& h, const Switch& s, void* out, size_t capacity);
size_t ChassisPayload(size_t bladeSlots);
// One entry per slot 1..bladeSlots; a slot without a blade is an empty position.
bool WriteChassisRecord(const RecordHeader& h, size_t bladeSlots, const std::vector<Blade>& blades,
                        void* out, size_t capacity);

// Get Device ID response: 6 IPMB header bytes, then completion code and 11 data bytes.
// Returns the number of bytes written, or -1.
int WriteDeviceIdResponse(uint8_t responder, uint8_t netFn, uint8_t command,
                          const ManagementProcessor& id, void* out, size_t capacity);
// A response as a controller gave it: completion code first, then its data.
int WriteRawResponse(uint8_t responder, uint8_t netFn, uint8_t command, const uint8_t* response,
                     size_t length, void* out, size_t capacity);
// A response carrying only a completion code (e.g. 0xC1, command not supported).
int WriteCompletionResponse(uint8_t responder, uint8_t netFn, uint8_t command,
                            uint8_t completionCode, void* out, size_t capacity);

}  // namespace xrbipmb
