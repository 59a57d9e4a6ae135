#include "racktests/rack_test_support.h"

#include "rack/rack_device.h"
#include "rack/rack_limits.h"
#include "racktests/rackxml_tests.h"
#include "test/test.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "vex/translate.h"

namespace {
[[noreturn]] void ThrowRackDataMissing() {
    throw VexError(RackDevice::ErrorCodeToString(RACKNAV_RACK_CONFIG_MISSING), "");
}
}  // namespace

RackDevice& RackDeviceOf(const Test& test) {
    // dynamic_cast yields null for a null pointer as well as for another device type, so one test
    // covers both.
    auto* device = dynamic_cast<RackDevice*>(test.GetDevice());
    if (device == nullptr)
        ThrowRackDataMissing();
    return *device;
}

CRackIpmb& NavigatorOf(const Test& test) {
    CRackIpmb* navigator = RackDeviceOf(test).GetNavigator();
    if (navigator == nullptr)
        ThrowRackDataMissing();
    return *navigator;
}

void ThrowIfCanceled(const Test& test) {
    if (test.IsCanceled())
        throw VexError(RackDevice::ErrorCodeToString(RACKNAV_TEST_CANCELED), "");
}

void CheckChassisNumber(int chassis) {
    if (!IsCachedChassis(chassis))
        throw VexError(Translate("Chassis number is invalid."), "");
}

// With a rack count of 3, chassis 2 holding 0 throws, while chassis 5 passes whatever it holds. An
// out-of-range number also passes, so callers must check the range themselves.
void CheckChassisRecorded(const CRackIpmb& navigator, int chassis) {
    // The topology report stores the rack's chassis count, at least 1, in every entry it
    // fills; an entry of a chassis the rack has but that holds 0 was never filled.
    if (IsCachedChassis(chassis) && chassis < ChassisCountOf(navigator.rackInfo) &&
        navigator.fruCache[chassis].chassisCount == 0)
        throw VexError(RackDevice::ErrorCodeToString(RACKNAV_RACK_CONFIG_MISSING),
                       strprintf("Chassis %d was not read at the last identification.", chassis));
}

void CheckChassisInRack(const CRackIpmb& navigator, int chassis) {
    const int count = ChassisCountOf(navigator.rackInfo);
    if (chassis >= count) {
        const std::string detail =
            count == 0 ? strprintf(
                             "Chassis %d is not in the rack: the rack reported no chassis "
                             "at the last identification.",
                             chassis)
                       : strprintf(
                             "Chassis %d is not in the rack: the rack reported %d chassis "
                             "(0 to %d) at the last identification.",
                             chassis, count, count - 1);
        throw VexError(RackDevice::ErrorCodeToString(RACKNAV_RACK_CONFIG_MISSING), detail);
    }
    CheckChassisRecorded(navigator, chassis);
}

void SetChassisNumberParameter(NumericParameter<int>& parameter, int maxChassis) {
    const std::string text = Translate("Chassis Number");
    parameter.Set(rackxml::chassisNo, text, text, 0, 0, maxChassis);
}
