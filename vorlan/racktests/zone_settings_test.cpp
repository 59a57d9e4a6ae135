#include "racktests/zone_settings_test.h"

#include "persist/stream_ops.h"
#include "racktests/rack_test_support.h"
#include "racktests/rackxml_tests.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "vex/translate.h"

namespace {
ClassRegistrar<ZoneSettingsTest> ZoneSettingsTestClassRegistrar;

constexpr int kMaxChassisParameter = 10;
constexpr int kDefaultPowerZone = 1;
constexpr int kMaxPowerZone = 4;
}  // namespace

ZoneSettingsTest::ZoneSettingsTest() = default;

ZoneSettingsTest::ZoneSettingsTest(Device* device) : Test(rackxml::chassisPowerZoneTest, device) {
    caption = Translate("Zone Settings Test");
    description = Translate("Verifies Chassis Power Zone settings specified by the user.");
    SetCatalogFlags(RackTestFlags(/*interactive=*/false, /*requiresEquipment=*/true));
}

ZoneSettingsTest::ZoneSettingsTest(const ZoneSettingsTest& other)
    : Test(other), chassisNumber(other.chassisNumber), expectedPowerZone(other.expectedPowerZone) {
    // A parameter list holds bare pointers and owns nothing, so the copy has to declare its own
    // two members instead of relying on those of the object it was copied from.
    DeclareParameters();
}

ZoneSettingsTest::~ZoneSettingsTest() = default;

void ZoneSettingsTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Test::ReadAndWrite(stream, dir, version);
    TransferObject(stream, dir, chassisNumber);
    TransferObject(stream, dir, expectedPowerZone);
}

std::string ZoneSettingsTest::GetXmlString() const {
    return XmlObject(Test::GetXmlString()).GetXmlString();
}

void ZoneSettingsTest::SetParameters() {
    SetChassisNumberParameter(chassisNumber, kMaxChassisParameter);
    AddParameter(&chassisNumber);
    // Accepts 0 to 4 and falls back to 1 when the request leaves the attribute empty. A typed "0"
    // passes, but "2-2" is refused, because SetValue lets only the literal "0" evaluate to 0.
    expectedPowerZone.Set(rackxml::chassisPowerZone, Translate("Controller Power Zone Setting"),
                          Translate("Defines the expected Controller Power Zone setting allowed."),
                          kDefaultPowerZone, 0, kMaxPowerZone);
    AddParameter(&expectedPowerZone);
}

bool ZoneSettingsTest::DoRun(const XmlObject& /*command*/) {
    CRackIpmb& navigator = NavigatorOf(*this);
    const int chassis = chassisNumber.GetValue();
    const int expected = expectedPowerZone.GetValue();
    ThrowIfCanceled(*this);
    CheckChassisNumber(chassis);
    CheckChassisInRack(navigator, chassis);
    const int found = navigator.fruCache[chassis].powerZone;
    if (found == expected)
        return true;
    throw VexError(Translate("Incorrect Power Zone value detected."),
                   strprintf("Expected Power Zone value %d but read %d instead.", expected, found));
}
