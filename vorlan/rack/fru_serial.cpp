// Serial numbers in the cached FRU areas, FRU area access by component key, SRAM access and
// single EEPROM item writes with checksum upkeep.
#include <strings.h>

#include <cstring>
#include <string>

#include "rack/crack_ipmb.h"
#include "rack/fru_field.h"
#include "rack/rack_limits.h"

using namespace rackfru;

namespace {
// Reads and changes the serial number in the cached board areas, and reaches FRU areas, SRAM and
// EEPROM items through ipmbLib. A serial number update encodes the text, writes it to the rack by
// component key, then refreshes fruCache from the rack or, failing that, rebuilds the area
// locally. Area calls first turn the key into hops, path and I2C address. EEPROM requests transfer
// the item first and settle its checksum byte afterwards. Area, SRAM and EEPROM requests are
// refused until the dispatcher has been started.
constexpr int kNotStarted = -RACKNAV_DISPATCH_START;
// Result when get_rack_i2c_addr answers 0xFF for a slot; it is not zero, so a caller that tests
// for zero sees a failure.
constexpr int kNoI2cAddress = -0x10000;

// get_area/mod_area area numbers, selectors and where the area bytes land in the buffer.
struct AreaAccess {
    int area;
    int selector;
    int dataOffset;
};

// Product and board share a selector, so the area number is what tells them apart. For a key type
// without an area, access is left unchanged.
bool AreaAccessFor(int keyType, AreaAccess& access) {
    switch (keyType) {
        case componentProduct:
            access = {XRBIPMB_AREA_PRODUCT, XRBIPMB_SELECTOR_BOARD_PRODUCT, 15};
            return true;
        case componentChassis:
            access = {XRBIPMB_AREA_CHASSIS, XRBIPMB_SELECTOR_CHASSIS, 15};
            return true;
        case componentBoard:
            access = {XRBIPMB_AREA_BOARD, XRBIPMB_SELECTOR_BOARD_PRODUCT, 18};
            return true;
        default:
            return false;
    }
}

bool ValidComponent(int chassis, int component) {
    return chassis >= 0 && chassis < XRBIPMB_MAX_CHASSIS && component >= 0 &&
           component < kMaxChassisComponents;
}
}  // namespace

// Finds the serial number in the cached board area, decodes it by the field's own encoding and
// copies the text to out. Returns 1 on success; on 0 (bad arguments, no such field, nothing
// decoded) out is untouched. The rack is not contacted, so the answer is only as fresh as the
// cache.
int CRackIpmb::GetSerialNoFromKnownFRUData(int chassis, int component, uint8_t* out,
                                           int outLength) {
    if (!ValidComponent(chassis, component) || out == nullptr || outLength <= 0)
        return 0;
    const uint8_t* board = fruCache[chassis].components[component].boardArea;
    const FruField serial = BoardField(board, kFruAreaSize, kBoardSerialIndex);
    if (!serial.present)
        return 0;
    char text[kFruItemSize];
    const int decoded = ConvertToString(
        text, sizeof(text), reinterpret_cast<const char*>(serial.data), serial.length, serial.type);
    if (decoded <= 0)
        return 0;
    // The text always ends in a terminator, even when out is shorter than the decode.
    const int copied = decoded < outLength ? decoded : outLength - 1;
    // With outLength 8, a decode of 10 characters is cut to 7 and the terminator goes to out[7];
    // one of 5 is copied whole.
    std::memcpy(out, text, static_cast<size_t>(copied));
    out[copied] = '\0';
    return 1;
}

// Used when the area cannot be read back from the rack after a write.
void CRackIpmb::RebuildBoardArea(uint8_t* area, int serialOffset, int oldLength,
                                 const uint8_t* field, int fieldLength) {
    // Built in a separate buffer because area is still the source of the fields being copied; the
    // extra kFruItemSize leaves room for a longer serial number.
    uint8_t rebuilt[kFruAreaSize + kFruItemSize] = {};
    int size = 0;
    auto append = [&](const uint8_t* bytes, int count) {
        std::memcpy(rebuilt + size, bytes, static_cast<size_t>(count));
        size += count;
    };
    append(area, serialOffset);
    append(field, fieldLength);
    // Steps over the old serial number: with its type/length byte at 30 and 8 data bytes, the next
    // field starts at 39.
    int rest = serialOffset + 1 + oldLength;
    // The fields after the serial number, up to and including the end marker 0xC1.
    for (int i = 0; i < 16 && rest < kFruAreaSize; ++i) {
        const FruField next = FruFieldAt(area, kFruAreaSize, rest);
        // 0xC1 also reads as a type 3 field with one data byte, so it must be tested before the
        // field is copied, or the walk would run on into the padding.
        if (area[rest] == 0xC1) {
            append(area + rest, 1);
            break;
        }
        append(area + rest, 1 + next.length);
        rest = next.Next();
    }
    // Pads with zeros until the checksum is the last byte of a multiple of 8: a size of 50 grows
    // to 55, the length byte becomes 7 and the area is 56 bytes long. The checksum covers both, so
    // it comes last.
    while ((size + 1) % 8 != 0)
        rebuilt[size++] = 0;
    rebuilt[1] = static_cast<uint8_t>((size + 1) / 8);
    rebuilt[size] = CRackIpmb::CalculateChecksum(rebuilt, size);
    ++size;
    std::memset(area, 0, kFruAreaSize);
    std::memcpy(area, rebuilt, static_cast<size_t>(size < kFruAreaSize ? size : kFruAreaSize));
}

namespace {
// The bytes of a new serial number in the field's encoding. The encoders count only whole
// bytes, which would drop the last character of a packed text: the field keeps the
// partial byte too, a BCD one padded with the nibble that decodes to nothing.
int SerialFieldBytes(uint8_t* out, const uint8_t* text, int length, int type) {
    char* bytes = reinterpret_cast<char*>(out);
    const char* chars = reinterpret_cast<const char*>(text);
    const int n = CRackIpmb::TranslateString(bytes, chars, length, static_cast<dataMode>(type));
    if (n < 0)
        return n;
    // Two characters share a byte: 5 characters give n = 2 and leave the fifth in the high half of
    // out[2], so the field takes 3 bytes.
    if (type == dataModeBcdPlus && length % 2 != 0) {
        out[n] |= 0x0F;
        return n + 1;
    }
    // Rounds up from 6 bits a character: 5 characters are 30 bits, which need 37 / 8 = 4 bytes.
    if (type == dataModeSixBitAscii)
        return (6 * length + 7) / 8;
    return n;
}
}  // namespace

// Writes a new serial number to the rack and brings the cached board area in line. The cache must
// already hold the board area, because the present field decides the encoding. Returns 1 once the
// rack has taken the write, and 0 on a failure before that, with the cached area not yet rewritten
// here.
int CRackIpmb::UpdateSerialNoFromKnownFRUData(int chassis, int component, const uint8_t* text,
                                              int length) {
    if (!ValidComponent(chassis, component) || text == nullptr || length < 0)
        return 0;
    component_fru& record = fruCache[chassis].components[component];
    const FruField serial = BoardField(record.boardArea, kFruAreaSize, kBoardSerialIndex);
    if (!serial.present)
        return 0;

    // The new value keeps the field's encoding.
    uint8_t field[1 + kFruItemSize] = {};
    const int n = SerialFieldBytes(field + 1, text, length, serial.type);
    if (n < 0 || n > 0x3F)
        return 0;  // a type/length byte holds at most 63 bytes
    // Type 2 with 9 data bytes gives 0x80 | 9 = 0x89.
    field[0] = static_cast<uint8_t>((serial.type << 6) | n);

    char key[kComponentKeySize];
    create_key(key, fruCache[chassis].icmbAddress, record.deviceNumber, componentBoard);
    char scratch[kScratchTextSize] = {};
    if (RackNav_Get_FRU_Area(key, scratch) != 0)
        return 0;
    if (RackNav_Set_FRU_Area(key, kBoardSerialIndex, field) != 0)
        return 0;

    // The library re-packed the area (new length, padding, checksum): keep the cache equal
    // to the area as it now stands on the rack, so verify, report and state file see it.
    uint8_t buffer[XRBIPMB_FRU_BUFFER_SIZE];
    // A failed read-back does not undo the write, so the method still succeeds and works the cache
    // out from the old area.
    if (RackNav_GetIpmbFruData('B', fruCache[chassis].icmbAddress, record.deviceNumber, buffer,
                               sizeof(buffer)) == 0)
        std::memcpy(record.boardArea, buffer + XRBIPMB_RECORD_HEADER_SIZE, kFruAreaSize);
    else
        RebuildBoardArea(record.boardArea, serial.offset, serial.length, field, 1 + n);
    record.boardValid = 1;
    return 1;
}

// Compares the serial number of the first chassis with this address, ignoring case. out receives
// the serial number whether or not it matches, and stays untouched when no chassis has the
// address. A null expected gives false but still fills out.
bool CRackIpmb::CmpSerialNoFromKnownRack(uint16_t address, const char* expected, char* out,
                                         int outLength) {
    const int chassisCount = ChassisCountOf(rackInfo);
    for (int i = 0; i < chassisCount; ++i) {
        if (rackInfo.chassis[i].icmbAddress != address)
            continue;
        std::string serial = ChassisSerial(rackInfo.chassis[i]);
        if (outLength > 0 && static_cast<int>(serial.size()) > outLength - 1)
            serial.resize(static_cast<size_t>(outLength - 1));
        // Trailing spaces do not count: "AB12  " has its last other character at 3 and is cut at
        // 4. A text of spaces alone gives npos and becomes empty.
        const size_t last = serial.find_last_not_of(' ');
        serial.erase(last == std::string::npos ? 0 : last + 1);
        if (out != nullptr && outLength > 0)
            std::memcpy(out, serial.c_str(), serial.size() + 1);
        return expected != nullptr && strcasecmp(serial.c_str(), expected) == 0;
    }
    return false;
}

namespace {
// Where a component key's FRU area is reached: the route, the component's I2C address on
// its chassis bus and the area's numbers for get_area/mod_area.
struct FruAreaRoute {
    int hops = 0;
    uint16_t path[3] = {};
    uint8_t i2c = 0;
    AreaAccess access{};
};

// True when the key names a reachable area; otherwise `result` is what the caller returns
// (0, without a library call, for a key type that has no area).
bool RouteFruArea(CRackIpmb& navigator, const char* key, FruAreaRoute& route, int& result) {
    result = 0;
    if (!navigator.RackNav_IsDispatchStarted()) {
        result = kNotStarted;
        return false;
    }
    uint8_t slot = 0;
    const int routed = navigator.key_to_addr(key, &route.hops, route.path, &slot);
    if (routed < 0) {
        result = routed;
        return false;
    }
    // A three-hop route names the target chassis in path[1]; on the others the slot is looked up
    // in this server's own chassis.
    const uint16_t chassisAddress = route.hops == 3 ? route.path[1] : navigator.myChassisAddress;
    route.i2c = navigator.get_rack_i2c_addr(chassisAddress, slot);
    if (route.i2c == 0xFF) {
        result = kNoI2cAddress;
        return false;
    }
    return AreaAccessFor(navigator.lastKeyType, route.access);
}
}  // namespace

// The library gets pointers into out at 12 and at 15 or 18, so out must extend well past byte 18.
// Returns the library's result or the routing error.
int CRackIpmb::RackNav_Get_FRU_Area(const char* key, void* out) {
    FruAreaRoute route;
    int result = 0;
    if (!RouteFruArea(*this, key, route, result))
        return result;
    char* bytes = static_cast<char*>(out);
    return ipmbLib.get_area(route.hops, route.path, route.i2c, route.access.area,
                            route.access.selector, bytes + 12, bytes + route.access.dataOffset);
}

// value is the field number and data its new content, type/length byte first, as the serial number
// update passes them. The area bytes go to a local buffer and are gone on return.
int CRackIpmb::RackNav_Set_FRU_Area(const char* key, uint8_t value, uint8_t* data) {
    FruAreaRoute route;
    int result = 0;
    if (!RouteFruArea(*this, key, route, result))
        return result;
    char scratch[kScratchTextSize] = {};
    return ipmbLib.mod_area(route.hops, route.path, route.i2c, route.access.area,
                            route.access.selector, scratch + 12, scratch + route.access.dataOffset,
                            value, data);
}

// Passes the request on once the dispatcher runs; offset and count are not checked here. The
// not-started code is negated, while RackNav_RequestEEPROM returns it plain.
int CRackIpmb::RackNav_ReadSramData(int hops, uint16_t* path, uint8_t instance, uint16_t offset,
                                    int count, uint8_t* data) {
    if (!dispatchStarted)
        return kNotStarted;
    return ipmbLib.read_sram_data(hops, path, instance, offset, count, data);
}

int CRackIpmb::RackNav_WriteSramData(int hops, uint16_t* path, uint8_t instance, uint16_t offset,
                                     int count, uint8_t* data) {
    if (!dispatchStarted)
        return kNotStarted;
    return ipmbLib.write_sram_data(hops, path, instance, offset, count, data);
}

// --- EEPROM items --------------------------------------------------------------------------

namespace {
enum EepromCommand { kRead = 1, kWrite = 2, kWritePadded = 3, kChecksumOnly = 4 };
constexpr int kUnitByte = 1;
constexpr int kUnitItem = 8;
constexpr int kCommonHeaderSize = 8;
}  // namespace

// Checks the request and prepares the bytes, then UpdateItem transfers them and UpdateChecksum
// handles the checksum byte. A checksumOffset of -1 means there is no checksum to keep. In a
// non-raw write, data is terminated text to translate; in raw writes and reads it is a block of at
// least length bytes.
RACKNAVcode CRackIpmb::RackNav_RequestEEPROM(_RequestArgs* args) {
    if (!dispatchStarted)
        return RACKNAV_DISPATCH_START;
    if (args == nullptr)
        return RACKNAV_BUFFER_REQUIRED;
    if (args->length <= 0 || args->length > kFruItemSize)
        return RACKNAV_INVALID_BUFFER_SIZE;
    if (args->offset < 0)
        return RACKNAV_INVALID_EEPROM_OFFSET;
    if (args->command < kRead || args->command > kChecksumOnly)
        return RACKNAV_INVALID_COMMAND_FORMAT;
    if (args->data == nullptr && args->command != kChecksumOnly)
        return RACKNAV_BUFFER_REQUIRED;
    if (args->command == kChecksumOnly && args->checksumOffset < 0)
        return RACKNAV_CHECKSUM_OFFSET_REQUIRED;

    char buffer[kFruItemSize] = {};
    int n = args->length;
    char* item = buffer;
    if (args->command == kWrite || args->command == kWritePadded) {
        if (args->mode == dataModeRaw) {
            std::memcpy(buffer, args->data, static_cast<size_t>(args->length));
        } else {
            // The fill must be laid down before the translation overwrites the front: with length
            // 10, 4 translated bytes and fill 0x20, bytes 4 to 9 stay 0x20 and all 10 are written.
            // A fill of 0 needs no step, as buffer starts zeroed.
            if (args->command == kWritePadded && args->fill != 0)
                std::memset(buffer, args->fill, sizeof(buffer));
            const char* text = static_cast<const char*>(args->data);
            n = TranslateString(buffer, text, static_cast<int>(std::strlen(text)),
                                static_cast<dataMode>(args->mode));
            if (n == -RACKNAV_TRANSLATED_DATA_TOO_LONG)
                return RACKNAV_TRANSLATED_DATA_TOO_LONG;
            if (n <= 0)
                return RACKNAV_DATA_TRANSLATION;
            if (n > args->length)
                return RACKNAV_TRANSLATED_DATA_TOO_LONG;
            if (args->command == kWritePadded)
                n = args->length;
        }
    } else if (args->command == kRead) {
        item = static_cast<char*>(args->data);
    }

    int delta = 0;
    const RACKNAVcode code = UpdateItem(args, &delta, item, n);
    // The checksum is touched only after the item transfer has succeeded, including the read-back
    // of a write.
    if (code != RACKNAV_SUCCESS || args->checksumOffset == -1)
        return code;
    return UpdateChecksum(args, delta);
}

// Transfers one item and leaves in delta what UpdateChecksum needs: the finished checksum for
// kChecksumOnly, or the sum of new minus old bytes for a write with a checksum.
RACKNAVcode CRackIpmb::UpdateItem(_RequestArgs* args, int* delta, char* data, int length) {
    *delta = 0;
    _RackAddress& address = args->address;
    if (static_cast<int16_t>(address.instance) < 0)
        return RACKNAV_INVALID_DEVICE_ADDRESS;
    if (length < 0 || length > kFruItemSize || args->offset + length > kFruItemSize)
        return RACKNAV_INVALID_EEPROM_OFFSET;
    const uint8_t instance = static_cast<uint8_t>(address.instance);
    if (address.slave >= 0) {
        int type = 0;
        uint8_t size = 0;
        if (ipmbLib.get_fru_type(address.hopCount, address.path, instance, &type, &size) < 0)
            return RACKNAV_NRV_INIT;
    }
    uint8_t old[kFruItemSize] = {};
    // A checksum-only request reads the item and never writes it.
    if (args->command == kRead || args->command == kChecksumOnly || args->checksumOffset > 0) {
        uint8_t header[kCommonHeaderSize];
        if (ipmbLib.read_fru_data(address.hopCount, address.path, instance, 0, kUnitItem,
                                  kCommonHeaderSize, header) < 0 ||
            ipmbLib.read_fru_data(address.hopCount, address.path, instance, args->offset, kUnitItem,
                                  length, old) < 0)
            return RACKNAV_EEPROM_READ;
        if (args->command == kRead) {
            std::memcpy(data, old, static_cast<size_t>(length));
            return RACKNAV_SUCCESS;
        }
        if (args->command == kChecksumOnly) {
            // delta becomes the value that brings item and checksum to a multiple of 256: a sum of
            // 496 leaves 240, so delta is 16. An exact multiple gives 256, which UpdateChecksum
            // cuts to 0.
            unsigned sum = 0;
            for (int i = 0; i < length; ++i)
                sum += old[i];
            *delta = 256 - static_cast<int>(sum % 256);
            return RACKNAV_SUCCESS;
        }
    }
    uint8_t* bytes = reinterpret_cast<uint8_t*>(data);
    if (ipmbLib.write_fru_data(address.hopCount, address.path, instance, args->offset, kUnitItem,
                               length, bytes) < 0)
        return RACKNAV_EEPROM_WRITE;
    if (args->checksumOffset != -1)
        for (int i = 0; i < length; ++i)
            *delta += bytes[i] - old[i];
    uint8_t readBack[kFruItemSize];
    if (ipmbLib.read_fru_data(address.hopCount, address.path, instance, args->offset, kUnitItem,
                              length, readBack) < 0)
        return RACKNAV_EEPROM_READ;
    // A write that the library accepted still fails here if other bytes come back.
    if (std::memcmp(readBack, bytes, static_cast<size_t>(length)) != 0)
        return RACKNAV_EEPROM_COMPARE;
    return RACKNAV_SUCCESS;
}

RACKNAVcode CRackIpmb::UpdateChecksum(_RequestArgs* args, int delta) {
    _RackAddress& address = args->address;
    if (static_cast<int16_t>(address.instance) < 0)
        return RACKNAV_INVALID_DEVICE_ADDRESS;
    if (args->checksumOffset > 255)
        return RACKNAV_INVALID_EEPROM_OFFSET;
    const uint8_t instance = static_cast<uint8_t>(address.instance);
    if (address.slave >= 0) {
        int type = 0;
        uint8_t size = 0;
        if (ipmbLib.get_fru_type(address.hopCount, address.path, instance, &type, &size) < 0)
            return RACKNAV_NRV_INIT;
    }
    // After a write the stored checksum is the base for the adjustment. kChecksumOnly replaces it
    // outright and so skips the read.
    if (args->command != kChecksumOnly) {
        if (ipmbLib.read_fru_data(address.hopCount, address.path, instance, args->checksumOffset,
                                  kUnitByte, 1, &args->checksum) < 0)
            return RACKNAV_EEPROM_READ;
        if (args->command == kRead)
            return RACKNAV_SUCCESS;
    }
    // The byte drops by as much as the item's sum rose, which keeps the total the same modulo 256:
    // 0x10 with delta 2 becomes 0x0E, and 0xFF with delta -2 wraps to 0x01.
    if (args->command == kWrite || args->command == kWritePadded)
        args->checksum = static_cast<uint8_t>(args->checksum - delta);
    else
        args->checksum = static_cast<uint8_t>(delta);
    if (ipmbLib.write_fru_data(address.hopCount, address.path, instance, args->checksumOffset,
                               kUnitByte, 1, &args->checksum) < 0)
        return RACKNAV_EEPROM_WRITE;
    uint8_t readBack = 0;
    if (ipmbLib.read_fru_data(address.hopCount, address.path, instance, args->checksumOffset,
                              kUnitByte, 1, &readBack) < 0)
        return RACKNAV_EEPROM_READ;
    return readBack == args->checksum ? RACKNAV_SUCCESS : RACKNAV_EEPROM_COMPARE;
}
