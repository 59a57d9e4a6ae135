#include "racktests/firmware_list_file.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "base/bounded_read.h"
#include "racktests/rackxml_tests.h"
#include "util/file_util.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "vex/translate.h"
#include "vex/xml_object.h"

namespace {
constexpr int kUnknownRevisionPart = 255;
// Tab and newline end a token too, so "2.1" followed by a newline still has a one-character minor
// part and gets the one-digit treatment.
constexpr char kSeparators[] = ".\t\n";

// Stops at the first non-digit, so "3x" gives 3 and a token without leading digits gives 0. The
// bound is tested after each digit, which caps a long run of digits at INT_MAX.
int LeadingDecimal(const char* token) {
    long value = 0;
    for (const char* p = token; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

bool StartsWithDigit(const std::string& text) {
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]));
}
}  // namespace

// Two records may carry the same chassis number, so the search goes on after a record that matches
// the chassis but not the revision. Only exact pairs count; there are no ranges.
bool FirmwareExclusionTable::Excludes(int chassis, int major, int minor) const {
    for (int i = 0; i < count; ++i) {
        const ExcludedFirmware& record = records[i];
        if (record.chassis != chassis)
            continue;
        for (int j = 0; j < record.count; ++j)
            if (record.revisions[j].major == major && record.revisions[j].minor == minor)
                return true;
    }
    return false;
}

// Writes the results only at the end, through local values. strtok_r puts terminators into text,
// so the argument must be writable and its original content is lost.
void FetchFirmwareRevision(char* text, int* major, int* minor) {
    int majorPart = kUnknownRevisionPart;
    int minorPart = kUnknownRevisionPart;
    char* rest = nullptr;
    if (const char* first = strtok_r(text, kSeparators, &rest)) {
        majorPart = LeadingDecimal(first);
        if (const char* second = strtok_r(nullptr, kSeparators, &rest)) {
            // Base 16 makes "2.12" minor 18 (0x12). For "2.1" the digit reads as 1 and is then
            // multiplied to 16, the same as "2.10".
            StringParseUtility::StringToValue<int>(second, minorPart, 16);
            // "2.1" is 2.10: the cache shows the minor byte as two hexadecimal digits.
            if (std::strlen(second) <= 1)
                minorPart *= 16;
        }
    }
    *major = majorPart;
    *minor = minorPart;
}

bool ReadFirmwareListFile(const std::string& path, FirmwareExclusionTable& table) {
    table.count = 0;
    if (path.empty())
        return false;
    std::string text;
    switch (base::ReadFileUpTo(path, kMaxFirmwareListBytes, text)) {
        case base::BoundedRead::kRead:
            break;
        case base::BoundedRead::kUnreadable:
            return false;
        case base::BoundedRead::kTooLarge:
            throw VexError(
                strprintf(Translate("Firmware list file is larger than %zu bytes.").c_str(),
                          kMaxFirmwareListBytes),
                path);
    }
    XmlObject document;
    try {
        document = XmlObject(text);
    } catch (const VexWarning&) {
        return false;
    }

    for (const XmlObject* chassis : document.FindMatchingObjects(rackxml::chassis, "")) {
        const std::string number = chassis->GetAttributeValue(rackxml::value, "");
        if (table.count == FirmwareExclusionTable::kMaxChassisRecords)
            throw VexError(Translate("Firmware list file has more than 12 chassis records."), path);
        int chassisNumber = -1;
        if (StartsWithDigit(StringParseUtility::Trim(number, 0)))
            StringParseUtility::StringToValue<int>(number, chassisNumber, 10);
        if (chassisNumber < 0 || chassisNumber > FirmwareExclusionTable::kMaxChassisNumber)
            throw VexError(Translate("Chassis number is invalid."), "");

        ExcludedFirmware& record = table.records[table.count++];
        record.chassis = chassisNumber;
        record.count = 0;
        for (const XmlObject* exclude : chassis->FindObjects(rackxml::exclude)) {
            const std::string revision = exclude->GetAttributeValue(rackxml::firmware, "");
            if (record.count == FirmwareExclusionTable::kMaxRevisions)
                throw VexError(
                    strprintf(Translate("Firmware list file has more than 20 revisions for "
                                        "chassis %d.")
                                  .c_str(),
                              chassisNumber),
                    path);
            if (revision.size() >= FirmwareExclusionTable::kRevisionTextSize)
                throw VexError(Translate("Firmware revision text is longer than 255 characters."),
                               strprintf("EXCLUDE element for chassis %d", chassisNumber));
            if (!StartsWithDigit(revision))
                throw VexError(Translate("Firmware revision is invalid."),
                               strprintf("EXCLUDE firmware \"%s\" for chassis %d", revision.c_str(),
                                         chassisNumber));
            char buffer[FirmwareExclusionTable::kRevisionTextSize] = {};
            std::memcpy(buffer, revision.data(), revision.size());
            FirmwareRevision& parsed = record.revisions[record.count++];
            FetchFirmwareRevision(buffer, &parsed.major, &parsed.minor);
        }
    }
    return true;
}
