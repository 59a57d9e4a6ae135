/*
 * Judges the serial number cached for one chassis, sending nothing to the rack. DoRun makes sure
 * the cache entry exists and was filled, copies the serial number out and passes it with the
 * product id to the static checkSerialNumberFormat, which needs no device. A broken rule throws
 * with its own text, whereas an empty serial number just gives false.
 */
#include "racktests/serial_number_format_test.h"

#include <cstring>
#include <string>

#include "persist/stream_ops.h"
#include "rack/rack_device.h"
#include "racktests/rack_test_support.h"
#include "racktests/rackxml_tests.h"
#include "vex/errors.h"
#include "vex/translate.h"

namespace {
ClassRegistrar<SerialNumberFormatTest> SerialNumberFormatTestClassRegistrar;

// One more than the other rack tests' chassis parameter: every cache entry can be named.
constexpr int kMaxChassisParameter = 11;
constexpr size_t kMaxSerialLength = 10;
constexpr int kBladeEnclosure = 2;
constexpr int kBladeEnclosureAlt = 7;
}  // namespace

SerialNumberFormatTest::SerialNumberFormatTest() = default;

SerialNumberFormatTest::SerialNumberFormatTest(RackDevice* device)
    : Test(rackxml::serialNumberFormatTest, device) {
    caption = Translate("Serial Number Format Test");
    description = Translate("Verifies blade enclosure's serial number is in proper format or not.");
    SetCatalogFlags(RackTestFlags(/*interactive=*/false, /*requiresEquipment=*/false));
}

SerialNumberFormatTest::SerialNumberFormatTest(const SerialNumberFormatTest& other)
    : Test(other), chassisNumber(other.chassisNumber) {
    // The base class is given the address of chassisNumber, so the copy registers its own member.
    DeclareParameters();
}

SerialNumberFormatTest::~SerialNumberFormatTest() = default;

void SerialNumberFormatTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Test::ReadAndWrite(stream, dir, version);
    TransferObject(stream, dir, chassisNumber);
}

std::string SerialNumberFormatTest::GetXmlString() const {
    return XmlObject(Test::GetXmlString()).GetXmlString();
}

void SerialNumberFormatTest::SetParameters() {
    SetChassisNumberParameter(chassisNumber, kMaxChassisParameter);
    AddParameter(&chassisNumber);
}

bool SerialNumberFormatTest::DoRun(const XmlObject& /*command*/) {
    CRackIpmb& navigator = NavigatorOf(*this);
    const int chassis = chassisNumber.GetValue();
    // A number that names no cache entry (possible only for a restored object) is a chassis
    // that is not available.
    if (!IsCachedChassis(chassis))
        throw VexError(Translate("Currently this chassis is not available."), "");
    // Runs after the range check and before the entry is used, so a chassis that identification
    // missed is reported as missing data, not as an empty serial number.
    CheckChassisRecorded(navigator, chassis);
    const chassis_fru_cache& entry = navigator.fruCache[chassis];
    // The length is bounded by the array size because a serial number that fills the field may
    // have no terminator. The string copy adds one, which the strlen in checkSerialNumberFormat
    // needs.
    const std::string serial(entry.serialNumber,
                             strnlen(entry.serialNumber, sizeof(entry.serialNumber)));
    // Catches numbers past the end of the rack, which CheckChassisRecorded lets through: an empty
    // entry for chassis 5 holds count 0, and 5 > 0 throws.
    if (chassis > entry.chassisCount)
        throw VexError(Translate("Currently this chassis is not available."), "");
    return checkSerialNumberFormat(entry.productId, serial.c_str());
}

bool SerialNumberFormatTest::checkSerialNumberFormat(int chassisType, const char* serialNumber) {
    // The type is tested first, so another kind of enclosure is refused whatever its serial number
    // looks like.
    if (chassisType != kBladeEnclosure && chassisType != kBladeEnclosureAlt)
        throw VexError(Translate("It is not a blade enclosure. Serial number format test only "
                                 "applicable for blade enclosures."),
                       "");
    // A null pointer counts as length 0. The length test before strchr then keeps the null from
    // being searched.
    const size_t length = serialNumber != nullptr ? std::strlen(serialNumber) : 0;
    if (length > kMaxSerialLength)
        throw VexError(
            Translate("Blade enclosure's serial number length is more than 10 characters."), "");
    // "ABC12-3456" has 10 characters and passes the length test but is refused here; an
    // 11-character text with a hyphen gets the length message instead.
    if (length > 0 && std::strchr(serialNumber, '-') != nullptr)
        throw VexError(Translate("Blade enclosure's serial number format is not valid."), "");
    return length > 0;
}
