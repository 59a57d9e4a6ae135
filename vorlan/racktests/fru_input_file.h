// The FRU input file of the verify/update test: per chassis, the components to treat and the
// serial number each one is expected to hold (verify) or is to be given (update).
//
//   <FRU>
//     <CHASSIS value="1">
//       <Enclosure>
//         <ICMB address="2959"/> <I2C address="0E"/> <SERIALNO value="ABC123"/>
//       </Enclosure>
//     </CHASSIS>
//   </FRU>
//
// A SERIALNO value of "File:path" names a text file whose first non-empty line is the
// serial number. The table holds 20 components; a longer file, a missing or unreadable
// number, or a serial number that breaks the rules is refused with a VexError.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "vorlan/export.h"

struct FruComponentEntry {
    int32_t chassisNumber;
    uint16_t icmbAddress;
    uint8_t i2cAddress;
    char serialNumber[25];  // NUL-terminated, at most 24 characters
    int32_t serialLength;
};

inline constexpr int kMaxFruComponents = 20;
inline constexpr int kMaxSerialCharacters = 24;  // kept of any serial number text
inline constexpr int kMaxSerialLength = 14;      // accepted from an input file

using FruComponentTable = std::array<FruComponentEntry, kMaxFruComponents>;

// Far above any real input file (20 components fit in a few kilobytes); a larger file is
// refused without being read whole.
inline constexpr size_t kMaxFruInputFileBytes = 1024 * 1024;

// Stores the first 24 characters of text as the entry's serial number.
VORLAN_EXPORT void SetEntrySerialNumber(FruComponentEntry& entry, const std::string& text);

// A SERIALNO value as the component will use it: a "File:" value replaced by the file's
// first non-empty line, then checked (1 to 14 letters, digits or blanks) and upper-cased.
// Throws VexError "Serial Number format or size is invalid.".
VORLAN_EXPORT std::string TakeSerialNumber(const std::string& value);

// Reads the whole file into table and returns the number of entries; throws VexError.
VORLAN_EXPORT int ReadFruInputFile(const std::string& path, FruComponentTable& table);
