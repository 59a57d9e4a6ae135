// The firmware list file: per chassis number, the controller firmware revisions to reject.
//
//   <FIRMWARE>
//     <CHASSIS value="0"> <EXCLUDE firmware="2.12"/> </CHASSIS>
//   </FIRMWARE>
//
// The table has fixed bounds (12 chassis records of 20 revisions, revision texts of at most
// 255 characters); a file beyond them, or with a number that does not read, is refused with
// a VexError that names the problem rather than cut short.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "vorlan/export.h"

struct FirmwareRevision {
    int major;
    int minor;
};

struct ExcludedFirmware {
    int chassis;
    int count;
    std::array<FirmwareRevision, 20> revisions;
};

struct VORLAN_EXPORT FirmwareExclusionTable {
    static constexpr int kMaxChassisRecords = 12;
    static constexpr int kMaxRevisions = 20;
    static constexpr int kMaxChassisNumber = 11;
    // Revision texts are split in a buffer of this size (terminator included).
    static constexpr size_t kRevisionTextSize = 256;

    int count = 0;
    std::array<ExcludedFirmware, kMaxChassisRecords> records{};

    // True when a record for that chassis lists that revision.
    bool Excludes(int chassis, int major, int minor) const;
};

// Splits a revision text "major.minor" (major decimal, minor hexadecimal; a one-digit minor
// counts as that digit followed by 0). Both numbers start at 255 and keep it when their part
// is missing. The text is tokenized in place.
VORLAN_EXPORT void FetchFirmwareRevision(char* text, int* major, int* minor);

// Far above any real list (the table's limits fit in a few kilobytes).
inline constexpr size_t kMaxFirmwareListBytes = 1024 * 1024;

// Loads the list. False when the file does not load (a missing name, file or well-formed
// document means no exclusions); throws VexError for a file that does not fit the table,
// and for one larger than kMaxFirmwareListBytes: ignoring a list that exists could turn a
// rejected revision into a pass.
VORLAN_EXPORT bool ReadFirmwareListFile(const std::string& path, FirmwareExclusionTable& table);
