#include "racktests/fru_input_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/bounded_read.h"
#include "racktests/rackxml_tests.h"
#include "util/file_util.h"
#include "util/text_marker.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "vex/translate.h"
#include "vex/xml_object.h"

namespace {
constexpr char kFilePrefix[] = "File:";
constexpr size_t kFilePrefixLength = sizeof(kFilePrefix) - 1;
// A line of a serial number file is read into a buffer of this size, so at most 23
// characters of it count.
constexpr int kSerialLineBuffer = 24;
// The search for a non-empty line ends after this many pieces (about 90 KB), so a file of
// empty lines or of NUL bytes (such as /dev/zero) cannot keep a run reading.
constexpr int kMaxSerialFilePieces = 4096;

// One message covers wrong length and wrong characters alike; noreturn tells the compiler that
// callers do not continue.
[[noreturn]] void ThrowBadSerialNumber() {
    throw VexError(Translate("Serial Number format or size is invalid."), "");
}

// The number in text, read like StringParseUtility::StringToValue; false when none reads.
bool ReadNumber(const std::string& text, int base, int& value) {
    // StringToValue leaves its result alone when nothing reads: two different starting
    // values tell a parsed number from an untouched one.
    int first = 0;
    int second = 1;
    StringParseUtility::StringToValue<int>(text, first, base);
    StringParseUtility::StringToValue<int>(text, second, base);
    // The text "7" turns both into 7 and is accepted; a text that does not read leaves 0 and 1,
    // which differ. On failure the caller's value is untouched.
    if (first != second)
        return false;
    value = first;
    return true;
}

// The first non-empty line of the file (newline removed); the value itself when the file
// does not open, which then fails the character check.
std::string SerialNumberFromFile(const std::string& path, const std::string& value) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
    if (!file)
        return value;
    char line[kSerialLineBuffer];
    for (int piece = 0;
         piece < kMaxSerialFilePieces && std::fgets(line, sizeof(line), file.get()) != nullptr;
         ++piece) {
        if (char* newline = std::strchr(line, '\n'))
            *newline = '\0';
        if (line[0] != '\0')
            return line;
    }
    return "";
}

// With several children of the same tag, the first one counts. The reference points into the
// caller's document, which must outlive it. The missing text is passed untranslated and translated
// only when thrown.
const XmlObject& RequireChild(const XmlObject& enclosure, const char* tag, const char* missing) {
    const std::vector<const XmlObject*> found = enclosure.FindObjects(tag);
    if (found.empty())
        throw VexError(Translate(missing), "");
    return *found.front();
}

// Addresses are hexadecimal without needing a prefix: "0E" gives 14 and "2959" gives 10585. A
// missing attribute reads as empty text and is refused like a malformed one.
int RequireHexAddress(const XmlObject& element, const char* invalid) {
    const std::string text = element.GetAttributeValue(rackxml::address, "");
    int value = 0;
    if (!ReadNumber(text, 16, value))
        throw VexError(Translate(invalid),
                       strprintf("%s address \"%s\"", element.GetTag().c_str(), text.c_str()));
    return value;
}
}  // namespace

// Clearing the whole array first removes the tail of a longer earlier number and supplies the
// terminator, since at most 24 of the 25 bytes are filled.
void SetEntrySerialNumber(FruComponentEntry& entry, const std::string& text) {
    const std::string kept = text.substr(0, kMaxSerialCharacters);
    std::memset(entry.serialNumber, 0, sizeof(entry.serialNumber));
    std::memcpy(entry.serialNumber, kept.data(), kept.size());
    entry.serialLength = static_cast<int32_t>(kept.size());
}

std::string TakeSerialNumber(const std::string& value) {
    std::string serial = value.substr(0, kMaxSerialCharacters);
    // The size test guarantees that substr starts within the text. For a bare "File:" the path is
    // empty, the open fails, and the returned value is refused for its colon.
    if (compare_nocase(serial, kFilePrefix, kFilePrefixLength) == 0 &&
        serial.size() >= kFilePrefixLength)
        serial = SerialNumberFromFile(serial.substr(kFilePrefixLength), serial);
    if (serial.empty() || serial.size() > static_cast<size_t>(kMaxSerialLength))
        ThrowBadSerialNumber();
    // The unsigned conversion is needed because isalnum and toupper are undefined for negative
    // char values. "ab 12" becomes "AB 12"; a carriage return left from a text file is refused.
    for (char& c : serial) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != ' ')
            ThrowBadSerialNumber();
        c = static_cast<char>(std::toupper(u));
    }
    return serial;
}

int ReadFruInputFile(const std::string& path, FruComponentTable& table) {
    std::string text;
    switch (base::ReadFileUpTo(path, kMaxFruInputFileBytes, text)) {
        case base::BoundedRead::kRead:
            break;
        case base::BoundedRead::kUnreadable:
            throw VexError(Translate("Unable to locate and load input file."), "");
        case base::BoundedRead::kTooLarge:
            throw VexError(strprintf(Translate("Input file is larger than %zu bytes.").c_str(),
                                     kMaxFruInputFileBytes),
                           path);
    }
    XmlObject document;
    try {
        document = XmlObject(text);
    } catch (const VexWarning&) {
        throw VexError(Translate("Unable to locate and load input file."), "");
    }

    int count = 0;
    for (const XmlObject* chassis : document.FindMatchingObjects(rackxml::chassis, "")) {
        const std::vector<const XmlObject*> enclosures = chassis->FindObjects(rackxml::Enclosure);
        if (enclosures.empty())
            continue;
        const std::string number = chassis->GetAttributeValue(rackxml::value, "");
        int chassisNumber = 0;
        if (!ReadNumber(number, 10, chassisNumber))
            throw VexError(Translate("Chassis number is invalid."),
                           strprintf("CHASSIS value \"%s\"", number.c_str()));

        for (const XmlObject* enclosure : enclosures) {
            if (count == kMaxFruComponents)
                throw VexError(Translate("Input file lists more than 20 components."), path);
            const XmlObject& icmb =
                RequireChild(*enclosure, rackxml::icmb, N_("ICMB Address is missing."));
            const XmlObject& i2c =
                RequireChild(*enclosure, rackxml::i2c, N_("I2C Address is missing."));
            const XmlObject& serial =
                RequireChild(*enclosure, rackxml::serialno, N_("Serial Number is missing."));

            FruComponentEntry& entry = table[count];
            entry = FruComponentEntry{};
            entry.chassisNumber = chassisNumber;
            entry.icmbAddress =
                static_cast<uint16_t>(RequireHexAddress(icmb, N_("ICMB Address is invalid.")));
            entry.i2cAddress =
                static_cast<uint8_t>(RequireHexAddress(i2c, N_("I2C Address is invalid.")));
            SetEntrySerialNumber(entry,
                                 TakeSerialNumber(serial.GetAttributeValue(rackxml::value, "")));
            ++count;
        }
    }
    return count;
}
