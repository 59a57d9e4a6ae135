#include "racktests/firmware_validation_test.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "persist/stream_ops.h"
#include "racktests/firmware_list_file.h"
#include "racktests/rack_test_support.h"
#include "racktests/rackxml_tests.h"
#include "vex/errors.h"
#include "vex/translate.h"

namespace {
ClassRegistrar<FirmwareValidationTest> FirmwareValidationTestClassRegistrar;

constexpr int kMaxChassisParameter = 10;
// Splits into major 2 and minor 16, since the minor part is hexadecimal.
constexpr char kDefaultMinimumRevision[] = "2.10";
}  // namespace

FirmwareValidationTest::FirmwareValidationTest() = default;

// Sets only the catalog data; the parameters get their names and defaults in SetParameters.
FirmwareValidationTest::FirmwareValidationTest(Device* device)
    : Test(rackxml::firmwareValidationTest, device) {
    caption = Translate("Firmware Validation Test");
    description = Translate(
        "Verifies Chassis Controller Firmware is within the limits specified by the user.");
    SetCatalogFlags(RackTestFlags(/*interactive=*/false, /*requiresEquipment=*/true));
}

// The three parameters are copied in the initializer list, so they hold the other test's state
// before DeclareParameters runs.
FirmwareValidationTest::FirmwareValidationTest(const FirmwareValidationTest& other)
    : Test(other),
      chassisNumber(other.chassisNumber),
      minimumRevision(other.minimumRevision),
      firmwareListFile(other.firmwareListFile) {
    DeclareParameters();
}

FirmwareValidationTest::~FirmwareValidationTest() = default;

// The same sequence serves reading and writing, so the order of these calls is the stored layout:
// base data first, then the three parameters. Reordering them would make existing streams
// unreadable.
void FirmwareValidationTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Test::ReadAndWrite(stream, dir, version);
    TransferObject(stream, dir, chassisNumber);
    TransferObject(stream, dir, minimumRevision);
    TransferObject(stream, dir, firmwareListFile);
}

std::string FirmwareValidationTest::GetXmlString() const {
    return XmlObject(Test::GetXmlString()).GetXmlString();
}

// AddParameter receives the addresses of members, so the registered parameters live exactly as
// long as this test and are not freed separately.
void FirmwareValidationTest::SetParameters() {
    SetChassisNumberParameter(chassisNumber, kMaxChassisParameter);
    AddParameter(&chassisNumber);
    minimumRevision.Set(
        rackxml::chassisCntlrFWRev, Translate("Controller Firmware Revision"),
        Translate("Defines the minimum Controller Firmware Revision value allowed."),
        kDefaultMinimumRevision);
    AddParameter(&minimumRevision);
    firmwareListFile.Set(rackxml::firmwareFileName, Translate("Firmware List File name"),
                         Translate("Identifies those firmware revisions we want to fail or "
                                   "exclude the verification test."),
                         "");
    AddParameter(&firmwareListFile);
}

void FirmwareValidationTest::FetchFWRevisionNo(char* text, int* major, int* minor) {
    FetchFirmwareRevision(text, major, minor);
}

bool FirmwareValidationTest::DoRun(const XmlObject& /*command*/) {
    CRackIpmb& navigator = NavigatorOf(*this);
    const int chassis = chassisNumber.GetValue();
    const std::string minimumText = minimumRevision.GetValue();
    const std::string listPath = firmwareListFile.GetValue();

    if (minimumText.size() >= FirmwareExclusionTable::kRevisionTextSize)
        throw VexError(Translate("Firmware revision text is longer than 255 characters."),
                       rackxml::chassisCntlrFWRev);
    char buffer[FirmwareExclusionTable::kRevisionTextSize] = {};
    std::memcpy(buffer, minimumText.data(), minimumText.size());
    int minimumMajor = 0;
    int minimumMinor = 0;
    FetchFWRevisionNo(buffer, &minimumMajor, &minimumMinor);

    ThrowIfCanceled(*this);
    CheckChassisNumber(chassis);
    CheckChassisInRack(navigator, chassis);
    const int major = navigator.fruCache[chassis].fwMajor;
    const int minor = navigator.fruCache[chassis].fwMinor;

    FirmwareExclusionTable exclusions;
    if (ReadFirmwareListFile(listPath, exclusions) && exclusions.Excludes(chassis, major, minor))
        throw VexError(Translate("Firmware Revision version is not a valid."), "");

    // Major and minor are compared each on its own (3.05 does not reach 2.10), the minimum's
    // numbers as bytes like the cached ones.
    return major >= static_cast<uint8_t>(minimumMajor) &&
           minor >= static_cast<uint8_t>(minimumMinor);
}
