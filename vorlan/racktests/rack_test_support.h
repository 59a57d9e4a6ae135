// What the rack tests share: reaching the rack device and its navigator from a test, the
// cancellation check at the start of a body, and the bound of the navigator's chassis cache.
#pragma once

#include "rack/crack_ipmb.h"
#include "test/numeric_parameter.h"
#include "test/test.h"
#include "xrbipmb/xrbipmb.h"

class RackDevice;

// Entries of the navigator's chassis cache; chassis numbers index it.
inline constexpr int kCachedChassis = XRBIPMB_MAX_CHASSIS;

inline bool IsCachedChassis(int chassis) {
    return chassis >= 0 && chassis < kCachedChassis;
}

// The test's device as a rack device. A test placed on another kind of device, or on none,
// fails with the text of "Required rack configuration data is missing".
RackDevice& RackDeviceOf(const Test& test);

// The navigator of the test's rack device. A device that was never started has none; the
// test then fails with the same error instead of reading through a null pointer.
CRackIpmb& NavigatorOf(const Test& test);

// At the start of a body: a canceled run ends with the text of "Test Canceled" and an empty
// detail.
void ThrowIfCanceled(const Test& test);

// The chassis number parameter indexes the 12-entry cache: 12 and above (and, since the
// range of a parameter is not a guarantee for a restored object, below 0) are refused with
// "Chassis number is invalid.".
void CheckChassisNumber(int chassis);

// A chassis of the rack (below the chassis count of the navigator's rack record) whose
// values the last identification did not record in the cache, because the bus stopped or
// the chassis could not be read, fails with the text of "Required rack configuration data
// is missing" instead of reading as zeros.
void CheckChassisRecorded(const CRackIpmb& navigator, int chassis);

// A chassis number at or past the rack's chassis count names an entry the rack never
// filled: its zeros would pass a check for power zone 0 or firmware 0.0. It fails with the
// text of "Required rack configuration data is missing" and a detail naming the rack's
// chassis count. Then CheckChassisRecorded for the chassis of the rack.
void CheckChassisInRack(const CRackIpmb& navigator, int chassis);

// The rack tests' "chassisNo" parameter: caption and description "Chassis Number", default 0,
// range 0 to maxChassis.
void SetChassisNumberParameter(NumericParameter<int>& parameter, int maxChassis);

// The catalogue flags every rack test shares (complete, single thread; no media, window,
// quick, local-only or field-test flag); the tests differ in whether they talk to the
// operator and need rack equipment.
inline Test::CatalogFlags RackTestFlags(bool interactive, bool requiresEquipment) {
    Test::CatalogFlags flags;
    flags.interactive = interactive;
    flags.requiresEquipment = requiresEquipment;
    flags.complete = true;
    flags.singleThread = true;
    return flags;
}
