// The health part of the topology report: controllers, power supplies, blades and switches
// of one chassis, queried live, and the status words built from their bit fields.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/little_endian.h"
#include "base/rack_status_words.h"
#include "rack/crack_ipmb.h"
#include "rack/rackxml.h"
#include "vex/strings.h"

namespace {
// Queries the health records of one chassis and adds their values as properties to the chassis
// element. Each Process method builds a route to the chassis controller, reads a record into a
// local buffer with RackNav_GetInfo and picks fields at fixed offsets behind the record header.
// Power supplies and switches reuse one route and change only its instance number. Bit fields
// become text through GenBitString, and status words are then split so that each becomes a
// property of its own. A record that cannot be read adds no properties.
constexpr char kDetail[] = "1";
constexpr int kRecord = XRBIPMB_RECORD_HEADER_SIZE;  // health fields start here
constexpr int kPowerSupplyPositions = 6;
constexpr int kSwitchPositions = 2;

void Property(XmlObject& parent, const char* name, const char* caption, const std::string& value) {
    CRackIpmb::PROPERTY(parent, name, caption, value.c_str(), kDetail);
}

// The buffer must start out empty, because GenBitString appends to the text it finds. Text that
// does not fit in kScratchTextSize is left out word by word.
std::string Bits(int bits, const char* const* setTexts, const char* const* clearTexts, int count) {
    char text[kScratchTextSize] = {};
    CRackIpmb::GenBitString(text, bits, setTexts, clearTexts, count, sizeof(text));
    return text;
}

// Adds one property per word, all with the same name and caption. The split is at spaces, so a
// table text with a space inside would show up as two properties.
void StatusWordProperties(XmlObject& parent, const char* name, const char* caption,
                          const std::string& text) {
    for (const std::string& word : CRackIpmb::SplitStatusWords(text))
        Property(parent, name, caption, word);
}
}  // namespace

// Appends to out one text per bit, from bit 0 up: from setTexts when the bit is 1, from clearTexts
// when it is 0. Either table may be null, which keeps that state silent; otherwise it needs count
// entries, of which null or empty ones are skipped. The result is count, whatever was written.
int CRackIpmb::GenBitString(char* out, int bits, const char* const* setTexts,
                            const char* const* clearTexts, int count, size_t outSize) {
    if (out == nullptr || outSize == 0)
        return count;
    // Looks at no more than outSize - 1 bytes, so text already in out is kept and the search for
    // its end stays inside the buffer.
    size_t used = strnlen(out, outSize - 1);
    auto append = [&](const char* text) {
        const size_t length = std::strlen(text);
        // Equality is refused too, because the terminator needs a byte: with outSize 8 and 5 used,
        // a text of 2 fits and one of 3 does not. A later, shorter text may still be added.
        if (used + length >= outSize)
            return;  // the words that fit, never past the buffer
        std::memcpy(out + used, text, length);
        used += length;
        out[used] = '\0';
    };
    for (int i = 0; i < count; ++i) {
        // With bits = 5 and count = 3, bits 0 and 2 take their text from setTexts and bit 1 takes
        // its text from clearTexts.
        const char* const* table = (bits >> i) & 1 ? setTexts : clearTexts;
        const char* text = table != nullptr ? table[i] : nullptr;
        if (text == nullptr || *text == '\0')
            continue;
        if (i > 0)
            append(" ");
        append(text);
    }
    return count;
}

// Splits at single spaces: "A B" gives two words, while "A  B" gives only "A" because the second
// space produces an empty word. Empty text gives an empty list.
std::vector<std::string> CRackIpmb::SplitStatusWords(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(' ', start);
        const std::string word = text.substr(start, end == std::string::npos ? end : end - start);
        if (word.empty())
            break;  // an empty word ends the list
        words.push_back(word);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return words;
}

// The index is checked before it is used on the chassis array, so callers can pass it on
// unchecked. An index of -1 in the built address selects the local chassis.
RACKNAVcode CRackIpmb::BuildChassisControllerRoute(const rack* rackRecord, _RackAddress* address,
                                                   int index) {
    if (rackRecord == nullptr || index < 0 || index >= XRBIPMB_MAX_CHASSIS)
        return RACKNAV_INVALID_CHASSIS_INDEX;
    // The chassis this server sits in is reached on its own bus, not through the rack bus.
    const bool local = rackRecord->chassis[index].icmbAddress == myChassisAddress;
    return RackNav_BuildTargetAddress(address, local ? -1 : index, -1);
}

// Returns -1 when no route can be built, otherwise the code of the record read. Properties are
// added only after that read has succeeded, so a failure leaves the chassis element as it was.
int CRackIpmb::ProcessVornaObj(const rack* rackRecord, XmlObject& chassis, int index) {
    _RackAddress address;
    if (BuildChassisControllerRoute(rackRecord, &address, index) != RACKNAV_SUCCESS)
        return -1;
    char buffer[kRecordBufferSize];
    const RACKNAVcode code = RackNav_GetInfo(getinfoVornaHealth, buffer, sizeof(buffer), &address);
    if (code != RACKNAV_SUCCESS)
        return code;
    const uint8_t* health = reinterpret_cast<const uint8_t*>(buffer) + kRecord;
    using namespace rackstatus;
    Property(chassis, rackxml::vornaCurTempName, rackxml::vornaCurTempCaption,
             strprintf("%d", health[XRBIPMB_VORNA_TEMPERATURE]));
    Property(chassis, rackxml::vornaVoltAName, rackxml::vornaVoltACaption,
             strprintf("%d", health[XRBIPMB_VORNA_VOLT_A]));
    Property(chassis, rackxml::vornaVoltBName, rackxml::vornaVoltBCaption,
             strprintf("%d", health[XRBIPMB_VORNA_VOLT_B]));
    Property(chassis, rackxml::vornaNetSlotTypeName, rackxml::vornaNetSlotTypeCaption,
             Bits(health[XRBIPMB_VORNA_NET_SLOT_TYPE], slotActive, slotPassive, kSlotBits));
    Property(chassis, rackxml::vornaFuseStatAName, rackxml::vornaFuseStatACaption,
             Bits(health[XRBIPMB_VORNA_FUSE_A], fuseOk, fuseFailed, kFuseBits));
    Property(chassis, rackxml::vornaFuseStatBName, rackxml::vornaFuseStatBCaption,
             Bits(health[XRBIPMB_VORNA_FUSE_B], fuseOk, fuseFailed, kFuseBits));
    // The network fuses use a later part of the shared fuse tables: bit 0 of this byte takes entry
    // kNetFuseFirst. Both tables are shifted by the same amount, so the good and failed texts stay
    // paired.
    Property(chassis, rackxml::vornaNetFuseStatAName, rackxml::vornaNetFuseStatACaption,
             Bits(health[XRBIPMB_VORNA_NET_FUSE_A], fuseOk + kNetFuseFirst,
                  fuseFailed + kNetFuseFirst, kNetFuseBits));
    Property(chassis, rackxml::vornaNetFuseStatBName, rackxml::vornaNetFuseStatBCaption,
             Bits(health[XRBIPMB_VORNA_NET_FUSE_B], fuseOk + kNetFuseFirst,
                  fuseFailed + kNetFuseFirst, kNetFuseBits));
    return code;
}

int CRackIpmb::ProcessPimboObj(const rack* rackRecord, XmlObject& chassis, int index) {
    _RackAddress address;
    if (BuildChassisControllerRoute(rackRecord, &address, index) != RACKNAV_SUCCESS) {
        std::printf("Error building target address\n");
        return -1;
    }
    char buffer[kRecordBufferSize];
    if (RackNav_GetInfo(getinfoPimboHealth, buffer, sizeof(buffer), &address) != RACKNAV_SUCCESS)
        return 0;
    const uint8_t* health = reinterpret_cast<const uint8_t*>(buffer) + kRecord;
    using namespace rackstatus;
    Property(chassis, rackxml::pimboCurTempName, rackxml::pimboCurTempCaption,
             strprintf("%d", health[XRBIPMB_PIMBO_TEMPERATURE]));
    Property(chassis, rackxml::pimboTempAName, rackxml::pimboTempACaption,
             strprintf("%d", health[XRBIPMB_PIMBO_TEMP_A]));
    Property(chassis, rackxml::pimboTempBName, rackxml::pimboTempBCaption,
             strprintf("%d", health[XRBIPMB_PIMBO_TEMP_B]));
    std::string status = Bits(health[XRBIPMB_PIMBO_LOAD_MODE], loadSet, loadClear, kLoadBits);
    if (!status.empty())
        status += " ";
    status += Bits(static_cast<int>(base::LoadLe16(health + XRBIPMB_PIMBO_REDUNDANCY)),
                   redundancyFaults, redundancyGood, kRedundancyBits);
    std::printf("tempBuf = %s\n", status.c_str());
    if (status.empty())
        return 0;
    // Every piece between runs of spaces, after an empty first one, is shown.
    std::vector<std::string> pieces{std::string()};
    for (size_t start = 0; start < status.size();) {
        start = status.find_first_not_of(' ', start);
        if (start == std::string::npos)
            break;
        const size_t end = status.find(' ', start);
        pieces.push_back(status.substr(start, end == std::string::npos ? end : end - start));
        start = end;
    }
    for (const std::string& piece : pieces) {
        std::printf("test = %s (size = %d)\n", piece.c_str(), static_cast<int>(piece.size()));
        if (!piece.empty())
            Property(chassis, rackxml::pimboBitBucketName, rackxml::pimboBitButketCaption, piece);
    }
    return 0;
}

int CRackIpmb::ProcessQuonObj(const rack* rackRecord, XmlObject& chassis, int index) {
    _RackAddress address;
    if (BuildChassisControllerRoute(rackRecord, &address, index) != RACKNAV_SUCCESS) {
        std::printf("error building address\n");
        return -1;
    }
    char buffer[kRecordBufferSize];
    for (int position = 1; position <= kPowerSupplyPositions; ++position) {
        address.instance = static_cast<uint16_t>(position);
        if (RackNav_GetInfo(getinfoQuonHealth, buffer, sizeof(buffer), &address) != RACKNAV_SUCCESS)
            continue;
        const uint8_t* health = reinterpret_cast<const uint8_t*>(buffer) + kRecord;
        if (health[XRBIPMB_QUON_CONTROL] == 0)
            continue;  // no power supply at this position
        Property(chassis, rackxml::quonCtrlRegName, rackxml::quonCtrlRegCaption,
                 strprintf("%d", health[XRBIPMB_QUON_CONTROL]));
        Property(chassis, rackxml::quonOutCurName, rackxml::quonOutCurCaption,
                 strprintf("%u", base::LoadLe24(health + XRBIPMB_QUON_OUT_CURRENT)));
        Property(chassis, rackxml::quonMaxOutCurName, rackxml::quonMaxOutCurCaption,
                 strprintf("%u", base::LoadLe24(health + XRBIPMB_QUON_MAX_OUT_CURRENT)));
        Property(chassis, rackxml::quonMinOutCurName, rackxml::quonMinOutCurCaption,
                 strprintf("%u", base::LoadLe24(health + XRBIPMB_QUON_MIN_OUT_CURRENT)));
        Property(chassis, rackxml::quonLineVoltsName, rackxml::quonLineVoltsCaption,
                 strprintf("%u", base::LoadLe16(health + XRBIPMB_QUON_LINE_VOLTS)));
        Property(
            chassis, rackxml::quonFwRevName, rackxml::quonFwRevCaption,
            strprintf("%d.%2.2x", health[XRBIPMB_QUON_FW_MAJOR], health[XRBIPMB_QUON_FW_MINOR]));
        Property(chassis, rackxml::quonInTempName, rackxml::quonInTempCaption,
                 strprintf("%d, %d, %d", health[XRBIPMB_QUON_IN_TEMP],
                           health[XRBIPMB_QUON_IN_TEMP + 1], health[XRBIPMB_QUON_IN_TEMP + 2]));
        Property(chassis, rackxml::quonOutTempName, rackxml::quonOutTempCaption,
                 strprintf("%d, %d, %d", health[XRBIPMB_QUON_OUT_TEMP],
                           health[XRBIPMB_QUON_OUT_TEMP + 1], health[XRBIPMB_QUON_OUT_TEMP + 2]));
        if (health[XRBIPMB_QUON_STATUS] != 0)
            StatusWordProperties(chassis, rackxml::quonBitBucketName, rackxml::quonBitButketCaption,
                                 Bits(health[XRBIPMB_QUON_STATUS], rackstatus::powerSupplyStatus,
                                      nullptr, rackstatus::kPowerSupplyBits));
    }
    return 0;
}

int CRackIpmb::ProcessBladeObj(const rack* rackRecord, XmlObject& chassis, int index) {
    _RackAddress address;
    RACKNAVcode code = BuildChassisControllerRoute(rackRecord, &address, index);
    if (code != RACKNAV_SUCCESS)
        return code;
    char buffer[kRecordBufferSize];
    code = RackNav_GetInfo(getinfoChassis, buffer, sizeof(buffer), &address);
    if (code != RACKNAV_SUCCESS)
        return code;
    const uint8_t* record = reinterpret_cast<const uint8_t*>(buffer);
    constexpr int kFirstEntry = kRecord + XRBIPMB_CHASSIS_FIRST_BLADE;
    constexpr int kEntrySize = XRBIPMB_BLADE_ENTRY_SIZE;
    constexpr uint32_t kMaxEntries = (kRecordBufferSize - kFirstEntry) / kEntrySize;
    uint32_t count = base::LoadLe32(record + kRecord + XRBIPMB_CHASSIS_BLADE_COUNT);
    if (count > kMaxEntries)
        count = kMaxEntries;  // never past the record buffer
    for (uint32_t e = 0; e < count; ++e) {
        const uint8_t* blade = record + kFirstEntry + kEntrySize * e;
        const unsigned productId = base::LoadLe16(blade + XRBIPMB_BLADE_PRODUCT_ID);
        if (productId == 0)
            continue;  // empty position
        Property(chassis, rackxml::manufacturerIDName, rackxml::manufacturerIDCaption,
                 strprintf("%d", blade[XRBIPMB_BLADE_MANUFACTURER]));
        Property(chassis, rackxml::productIDName, rackxml::productIDCaption,
                 strprintf("%4.4x", productId));
    }
    return 0;
}

int CRackIpmb::ProcessSwitchObj(const rack* rackRecord, XmlObject& chassis, int index) {
    _RackAddress address;
    RACKNAVcode code = BuildChassisControllerRoute(rackRecord, &address, index);
    if (code != RACKNAV_SUCCESS)
        return code;
    char buffer[kRecordBufferSize];
    for (int position = 1; position <= kSwitchPositions; ++position) {
        address.instance = static_cast<uint16_t>(position);
        code = RackNav_GetInfo(getinfoSwitchHealth, buffer, sizeof(buffer), &address);
        if (code != RACKNAV_SUCCESS)
            continue;
        const uint8_t* health = reinterpret_cast<const uint8_t*>(buffer) + kRecord;
        const int type = health[XRBIPMB_SWITCH_TYPE];
        Property(chassis, rackxml::switchTypeName, rackxml::switchTypeCaption,
                 type == 1 ? rackxml::switchTypeValue1 : rackxml::switchTypeValue2);
        const int status = static_cast<int>(base::LoadLe16(health + XRBIPMB_SWITCH_STATUS));
        if (status == 0)
            continue;
        std::string text;
        if (type == 1)
            text = Bits(status, rackstatus::switchType1Set, rackstatus::switchType1Clear,
                        rackstatus::kSwitchBits);
        else if (type == 2)
            text = Bits(status, rackstatus::switchType2Set, rackstatus::switchType2Clear,
                        rackstatus::kSwitchBits);
        StatusWordProperties(chassis, rackxml::switchBitBucketName, rackxml::switchBitButketCaption,
                             text);
    }
    return code;
}
