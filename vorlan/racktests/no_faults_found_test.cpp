#include "racktests/no_faults_found_test.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "base/rack_status_words.h"
#include "persist/stream_ops.h"
#include "rack/rack_device.h"
#include "racktests/rack_test_support.h"
#include "racktests/rackxml_tests.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "vex/translate.h"

namespace {
ClassRegistrar<NoFaultsFoundTest> NoFaultsFoundTestClassRegistrar;

// Upper end of the range offered for the parameter. The cache has 12 entries, so entry 11 lies
// outside this range although CheckChassisNumber would accept it.
constexpr int kMaxChassisParameter = 10;
constexpr int kPowerSupplyEnclosure = 3;
constexpr int kPowerSupplyPositions = 6;

// These two are compared with words that GenBitString takes from the rackstatus tables. A spelling
// changed on one side only would make the test overlook the fault without any error.
const char kFailWord[] = "Fail";
const char kUnknownPowerConsumption[] = "UnknownPowerConsumption";

// Matches whole words and is case-sensitive: "Fail" is not found in a text whose only word is
// "Failure". An empty text has nothing to match and gives false.
bool HasWord(const std::string& text, const char* word) {
    for (const std::string& each : CRackIpmb::SplitStatusWords(text))
        if (each == word)
            return true;
    return false;
}

// The route to the chassis controller of `chassis`; the chassis this server sits in is
// reached over its own bus (-1), not through the rack bus.
int BuildChassisRoute(CRackIpmb& navigator, int chassis, _RackAddress* address) {
    // Compares ICMB addresses because a chassis number is just a cache index and does not tell
    // which entry is the local chassis. The index is used unchecked here; PrepareQuery has tested
    // it before the call.
    const bool local = navigator.fruCache[chassis].icmbAddress == navigator.myChassisAddress;
    return navigator.RackNav_BuildTargetAddress(address, local ? -1 : chassis, -1);
}

// The navigator of `device` and the route to the controller of a cached chassis, or the
// status that keeps the query from being made.
int PrepareQuery(RackDevice* device, int chassis, CRackIpmb** navigator, _RackAddress* address) {
    *navigator = device != nullptr ? device->GetNavigator() : nullptr;
    // Checks run from the outside in: the navigator must exist before its cache is used, and the
    // index must be in range before BuildChassisRoute reads fruCache. DoRun makes similar checks,
    // but the query methods are public and can be called without it, so they need their own and
    // return codes instead of throwing.
    if (*navigator == nullptr)
        return RACKNAV_RACK_CONFIG_MISSING;
    if (!IsCachedChassis(chassis))
        return RACKNAV_INVALID_CHASSIS_INDEX;
    return BuildChassisRoute(**navigator, chassis, address);
}
}  // namespace

NoFaultsFoundTest::NoFaultsFoundTest() = default;

NoFaultsFoundTest::NoFaultsFoundTest(Device* device) : Test(rackxml::noFaultsFoundTest, device) {
    caption = Translate("No Faults Found Test");
    description =
        Translate("Verifies that no faults were detected on Blade enclosure or Power Supply.");
    SetCatalogFlags(RackTestFlags(/*interactive=*/false, /*requiresEquipment=*/true));
}

NoFaultsFoundTest::NoFaultsFoundTest(const NoFaultsFoundTest& other)
    : Test(other), chassisNumber(other.chassisNumber) {
    // SetParameters hands the base class the address of a member, so a copy has to declare its own
    // field rather than rely on the source object's.
    DeclareParameters();
}

NoFaultsFoundTest::~NoFaultsFoundTest() = default;

void NoFaultsFoundTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Test::ReadAndWrite(stream, dir, version);
    // Base data first, then the parameter. The same order serves both directions, so changing it
    // would make earlier stored objects unreadable.
    TransferObject(stream, dir, chassisNumber);
}

std::string NoFaultsFoundTest::GetXmlString() const {
    return XmlObject(Test::GetXmlString()).GetXmlString();
}

void NoFaultsFoundTest::SetParameters() {
    SetChassisNumberParameter(chassisNumber, kMaxChassisParameter);
    AddParameter(&chassisNumber);
}

int NoFaultsFoundTest::GetQuonFaultsInfo(RackDevice* device, int chassis, bool* fault) {
    *fault = false;
    CRackIpmb* navigator = nullptr;
    _RackAddress address{};
    int result = PrepareQuery(device, chassis, &navigator, &address);
    if (result != RACKNAV_SUCCESS)
        return result;

    // One buffer serves all six requests. After a failed request the loop moves on before reading
    // it, so a previous supply's record is not judged twice.
    std::vector<char> reply(kRecordBufferSize);
    // Viewed as unsigned bytes: through a signed char a status of 0x80 would become negative and
    // set all the higher bits when widened to int.
    const uint8_t* record =
        reinterpret_cast<const uint8_t*>(reply.data()) + XRBIPMB_RECORD_HEADER_SIZE;
    bool faulty = false;
    for (int supply = 1; supply <= kPowerSupplyPositions; ++supply) {
        // Positions count from 1 to 6. Only the instance changes between requests; the rest of the
        // route built by PrepareQuery is reused.
        address.instance = static_cast<uint16_t>(supply);
        result = navigator->RackNav_GetInfo(getinfoQuonHealth, reply.data(), kRecordBufferSize,
                                            &address);
        if (result != RACKNAV_SUCCESS)
            continue;  // an unanswered position is skipped
        const uint8_t status = record[XRBIPMB_QUON_STATUS];
        // A record with either byte at zero is passed over before any text is made, so it cannot
        // raise a fault.
        if (record[XRBIPMB_QUON_CONTROL] == 0 || status == 0)
            continue;
        // Only the set bits are named; without "PSON" the text starts with a blank and yields
        // no word, so a "Fail" bit counts only while the supply is switched on.
        char text[kScratchTextSize] = {};
        CRackIpmb::GenBitString(text, status, rackstatus::powerSupplyStatus, nullptr,
                                rackstatus::kPowerSupplyBits, sizeof(text));
        // The loop does not stop at the first fault; the remaining positions are still queried,
        // and one faulty supply is enough to set the result.
        if (HasWord(text, kFailWord))
            faulty = true;
    }
    *fault = faulty;
    return result;
}

int NoFaultsFoundTest::GetPimboFaultsInfo(RackDevice* device, int chassis, bool* fault) {
    *fault = false;
    CRackIpmb* navigator = nullptr;
    _RackAddress address{};
    int result = PrepareQuery(device, chassis, &navigator, &address);
    if (result != RACKNAV_SUCCESS)
        return result;

    std::vector<char> reply(kRecordBufferSize);
    result =
        navigator->RackNav_GetInfo(getinfoPimboHealth, reply.data(), kRecordBufferSize, &address);
    if (result != RACKNAV_SUCCESS)
        return result;
    const uint8_t* record =
        reinterpret_cast<const uint8_t*>(reply.data()) + XRBIPMB_RECORD_HEADER_SIZE;
    const int redundancy = static_cast<int>(base::LoadLe16(record + XRBIPMB_PIMBO_REDUNDANCY));

    char load[kScratchTextSize] = {};
    CRackIpmb::GenBitString(load, record[XRBIPMB_PIMBO_LOAD_MODE], rackstatus::loadSet,
                            rackstatus::loadClear, rackstatus::kLoadBits, sizeof(load));
    char redundancyText[kScratchTextSize] = {};
    CRackIpmb::GenBitString(redundancyText, redundancy, rackstatus::redundancyFaults,
                            rackstatus::redundancyGood, rackstatus::kRedundancyBits,
                            sizeof(redundancyText));
    *fault = HasWord(std::string(load) + " " + redundancyText, kUnknownPowerConsumption);
    return RACKNAV_SUCCESS;
}

bool NoFaultsFoundTest::DoRun(const XmlObject& /*command*/) {
    RackDevice& device = RackDeviceOf(*this);
    const int chassis = chassisNumber.GetValue();
    ThrowIfCanceled(*this);
    // Must come before the product id is read below, since the number indexes fruCache directly.
    CheckChassisNumber(chassis);
    if (NavigatorOf(*this).fruCache[chassis].productId != kPowerSupplyEnclosure)
        throw VexError(Translate("Chassis does not have a Blade enclosure or Power Supply."), "");

    // The texts name the blade enclosure for the supplies' query and the power supply for
    // the controller's; hosts match on them as they stand.
    bool fault = false;
    int result = GetQuonFaultsInfo(&device, chassis, &fault);
    if (result != RACKNAV_SUCCESS)
        throw VexError(Translate("Unable to access Blade Enclosure status bits."),
                       strprintf("Received error code %X.", result));
    if (fault)
        throw VexError(Translate("Faults detected on Blade Enclosure."), "");

    // The same flag can be passed again because each query method clears it on entry.
    result = GetPimboFaultsInfo(&device, chassis, &fault);
    if (result != RACKNAV_SUCCESS)
        throw VexError(Translate("Unable to access Power Supply status bits."),
                       strprintf("Received error code %X.", result));
    if (fault)
        throw VexError(Translate("Faults detected on Power Supply."), "");
    return true;
}
