/*
 * Turns a navigator result code into a fixed English text by using the code as an index into a
 * table. Codes outside the table share the text for an unknown failure, so callers can pass any
 * integer without checking it first.
 */
#include "rack/racknav_codes.h"

namespace {
// Position is meaning: entry 5, "Invalid chassis index", is the text of code 5, and code 0 has an
// empty text. A text inserted in the middle shifts all later ones. The explicit size makes surplus
// entries a compile error, but missing ones would silently become null pointers at the end.
const char* const kMessages[kRackNavCodeCount] = {
    "",
    "Memory allocation failure",
    "Failure starting xrbriis dispatch",
    "IPMB API failure",
    "IPMB failure getting rack info",
    "Invalid chassis index",
    "Invalid EEPROM offset",
    "Nrv init failure",
    "EEPROM read failure",
    "EEPROM write failure",
    "Invalid device address",
    "EEPROM data compare error",
    "Data translation error",
    "Failed loading Advapi32",
    "Failed opening service manager",
    "Failed enumerating services",
    "Xrbriis service not installed",
    "Xrbriis service installed but not running",
    "Invalid buffer size",
    "Translated data too long",
    "A buffer is required",
    "Fan 1 failure",
    "Fan 2 failure",
    "Serial number not found",
    "Serial number invalid",
    "Data length is invalid",
    "Checksum offset is required",
    "Invalid checksum offset",
    "Error opening file",
    "Error reading file",
    "Invalid command format",
    "Write data is required",
    "No matching SKU data was found",
    "Failure waiting for mutex",
    "A required test parameter is missing",
    "Unable to lock the device for use",
    "Required rack configuration data is missing",
    "Reason for failure is unknown",
    "Firmware revision is less than required",
    "The script file was not found",
    "Test Canceled",
};
}  // namespace

// The result points to static storage: it stays valid for the whole run and must not be freed.
const char* RackNavCodeMessage(int code) {
    if (code < 0 || code >= kRackNavCodeCount)
        return kMessages[RACKNAV_UNKNOWN_FAILURE];
    return kMessages[code];
}
