/*
 * Compares or writes the serial numbers of rack components. DoRun fills the components table and
 * componentCount, from the input file if one is named and otherwise from one operator entry, and
 * the chosen option then walks that table. The per-component methods find the device in the
 * navigator's cache through FindComponent and report a check code plus a text in readBack. The
 * loops pass both to ThrowCheckFailure, so the first failing component ends the run.
 */
#include "racktests/verify_update_fru_test.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "persist/stream_ops.h"
#include "rack/rack_device.h"
#include "rack/rack_limits.h"
#include "racktests/rack_test_support.h"
#include "racktests/rackxml_tests.h"
#include "util/xml_text.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "vex/translate.h"

namespace {
ClassRegistrar<VerifyUpdateFruTest> VerifyUpdateFruTestClassRegistrar;

constexpr int kPowerSupplyEnclosure = 3;
// ICMB address assumed for the operator's entry when the rack has no power supply enclosure.
constexpr uint16_t kDefaultIcmbAddress = 0x2959;

// Copies text into a buffer of size bytes, cut to fit and always terminated.
void CopyTerminated(unsigned char* out, int size, const char* text) {
    // Guards size - 1, which for a size of 0 would turn into a huge length once cast to size_t.
    // With size 5, "ABCDEFG" is cut to "ABCD" and the terminator goes to out[4].
    if (out == nullptr || size <= 0)
        return;
    const size_t length = strnlen(text, static_cast<size_t>(size - 1));
    std::memcpy(out, text, length);
    out[length] = '\0';
}
}  // namespace

VerifyUpdateFruTest::VerifyUpdateFruTest() = default;

VerifyUpdateFruTest::VerifyUpdateFruTest(Device* device)
    : Test(rackxml::VerifyUpdateFruTest, device) {
    caption = Translate("Verify/Update FRU data test");
    description = Translate("Test either verifies or updates a rack component FRU data");
    SetCatalogFlags(RackTestFlags(/*interactive=*/true, /*requiresEquipment=*/true));
}

// The component table is one run's working state; a copy starts without it. Declaring
// rebuilds the options parameter at its default, so the copied values are put back after.
VerifyUpdateFruTest::VerifyUpdateFruTest(const VerifyUpdateFruTest& other) : Test(other) {
    DeclareParameters();
    optionsParameter = other.optionsParameter;
    inputFileParameter = other.inputFileParameter;
}

VerifyUpdateFruTest::~VerifyUpdateFruTest() = default;

void VerifyUpdateFruTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Test::ReadAndWrite(stream, dir, version);
    // Options first, then the file name, for reading and writing alike; swapping them would make
    // stored objects unreadable.
    TransferObject(stream, dir, optionsParameter);
    TransferObject(stream, dir, inputFileParameter);
}

std::string VerifyUpdateFruTest::GetXmlString() const {
    return XmlObject(Test::GetXmlString()).GetXmlString();
}

void VerifyUpdateFruTest::SetParameters() {
    // Rebuilt rather than amended: this runs at every run, and options are appended.
    optionsParameter =
        EnumerationParameter(rackxml::options, Translate("Options"),
                             Translate("Describes all available actions"), rackxml::verifyFruData);
    // The XML names used here are the ones DoRun compares the chosen value with, so an option
    // added here also needs a branch there.
    optionsParameter.AddOption(rackxml::verifyFruData, Translate("Verify FRU data"),
                               Translate("Verify a rack component FRU data"));
    optionsParameter.AddOption(rackxml::updateFruData, Translate("Update FRU data"),
                               Translate("Update a rack component FRU data"));
    AddParameter(&optionsParameter);
    inputFileParameter.Set(rackxml::inputFileName, Translate("Input File name"),
                           Translate("Path and name of the input XML file"), "");
    AddParameter(&inputFileParameter);
}

bool VerifyUpdateFruTest::DoRun(const XmlObject& command) {
    // Called only for its exception: a test on another kind of device stops before a file is read
    // or the operator is asked anything.
    RackDeviceOf(*this);
    const std::string option = optionsParameter.GetValue();
    const std::string inputFile = inputFileParameter.GetValue();
    // Count and table are members and survive a run, so both are reset before new entries are
    // loaded.
    componentCount = 0;
    ThrowIfCanceled(*this);
    components = FruComponentTable{};

    if (!inputFile.empty())
        componentCount = ReadFruInputFile(inputFile, components);
    else
        ReadOperatorEntry();

    if (option == rackxml::verifyFruData)
        return VerifyFruData(command);
    if (option == rackxml::updateFruData)
        return UpdateFruData(command);
    // Reached when the value is neither known option; the run then fails without an error text.
    return false;
}

void VerifyUpdateFruTest::ReadOperatorEntry() {
    std::vector<std::string> noChoices;
    const std::string answer = PromptUserText(Translate("Please Enter FRU Serial Number"),
                                              noChoices, "text", "500", "200");
    FruComponentEntry& entry = components[0];
    // The typed text is taken as it stands: neither checked nor upper-cased.
    SetEntrySerialNumber(entry, StringParseUtility::Trim(answer, 0));
    // Set before the search so that they stand if no enclosure is found: chassis 0 with the
    // default ICMB address.
    entry.chassisNumber = 0;
    entry.icmbAddress = kDefaultIcmbAddress;
    entry.i2cAddress = 0;
    const CRackIpmb& navigator = NavigatorOf(*this);
    // The first match wins: with enclosures in entries 2 and 5, the typed number is checked
    // against chassis 2.
    for (int chassis = 0; chassis < kCachedChassis; ++chassis) {
        if (navigator.fruCache[chassis].productId == kPowerSupplyEnclosure) {
            entry.chassisNumber = chassis;
            entry.icmbAddress = navigator.fruCache[chassis].icmbAddress;
            break;
        }
    }
    componentCount = 1;
}

bool VerifyUpdateFruTest::VerifyFruData(const XmlObject& /*command*/) {
    RackDevice& device = RackDeviceOf(*this);
    const bool fromFile = !inputFileParameter.GetValue().empty();
    // Starts false, so an input file that yields no components fails the test. Otherwise each
    // failure throws inside the loop, and the value returned is the true of the last component.
    bool ok = false;
    for (int i = 0; i < componentCount; ++i) {
        int code = kCheckPassed;
        unsigned char readBack[kReadBackSize] = {};
        if (fromFile) {
            // Entries from a file name a device by chassis, ICMB and I2C address, which are looked
            // up in the cache. A typed entry has no real I2C address, so the other branch lets the
            // navigator compare by ICMB address alone.
            ok = TestVerifyFruData(&device, i, &code, readBack, kReadBackSize);
        } else {
            ok = NavigatorOf(*this).CmpSerialNoFromKnownRack(
                components[i].icmbAddress, components[i].serialNumber,
                reinterpret_cast<char*>(readBack), kReadBackSize);
            if (!ok)
                code = kSerialMismatch;
        }
        if (!ok) {
            // Read from the FRU, the serial number is 8-bit text (Latin-1) and is shown as
            // such; the comparison above used its raw bytes.
            const std::string raw(reinterpret_cast<const char*>(readBack));
            const std::string shown = fromFile ? xmltext::FromLatin1(raw) : raw;
            ThrowCheckFailure(code, components[i], shown.c_str());
        }
    }
    return ok;
}

bool VerifyUpdateFruTest::UpdateFruData(const XmlObject& /*command*/) {
    RackDevice& device = RackDeviceOf(*this);
    bool ok = false;
    // Components are written one after another and nothing is rolled back: if the third write
    // fails, the first two devices keep their new serial numbers.
    for (int i = 0; i < componentCount; ++i) {
        int code = kCheckPassed;
        unsigned char readBack[kReadBackSize] = {};
        ok = TestUpdateFruData(&device, i, &code, readBack, kReadBackSize);
        if (!ok)
            ThrowCheckFailure(code, components[i], reinterpret_cast<const char*>(readBack));
    }
    return ok;
}

// Returns the index of the device within its chassis's cached components, which is what the
// navigator's serial number calls take, or -1 with *code telling which part of the entry did not
// fit. On success *code is left as the caller set it, so callers set kCheckPassed first.
int VerifyUpdateFruTest::FindComponent(const CRackIpmb& navigator, const FruComponentEntry& entry,
                                       int* code) const {
    if (!IsCachedChassis(entry.chassisNumber)) {
        *code = kIcmbMismatch;
        return -1;
    }
    // The chassis number comes from a file or an earlier search and is used as an index only after
    // the range check above.
    const chassis_fru_cache& chassis = navigator.fruCache[entry.chassisNumber];
    const int count = ComponentCountOf(chassis);
    for (int j = 0; j < count; ++j) {
        // Checked per device, so a chassis without cached devices reports code 2.
        if (chassis.icmbAddress != entry.icmbAddress) {
            *code = kIcmbMismatch;
            return -1;
        }
        // The first device with the I2C address is taken; a second one with the same address in
        // that chassis would not be reached.
        if (chassis.components[j].i2cAddress == entry.i2cAddress)
            return j;
    }
    *code = kNoSuchDevice;
    return -1;
}

bool VerifyUpdateFruTest::TestVerifyFruData(RackDevice* device, int index, int* code,
                                            unsigned char* readBack, int size) {
    *code = kCheckPassed;
    // The index is held against componentCount, not the table's size, so slots that this run did
    // not fill are refused. The null test on device stands before the GetNavigator call, which
    // relies on it.
    if (index < 0 || index >= componentCount || device == nullptr ||
        device->GetNavigator() == nullptr) {
        *code = kNoSuchDevice;
        return false;
    }
    CRackIpmb& navigator = *device->GetNavigator();
    const FruComponentEntry& entry = components[index];
    const int component = FindComponent(navigator, entry, code);
    if (component < 0)
        return false;

    // One byte more than the navigator may fill, so the text is always terminated.
    unsigned char work[kReadBackSize + 1] = {};
    // A failed read only records the code here. The copy below still runs, so the caller gets
    // whatever text arrived for its error message.
    if (!navigator.GetSerialNoFromKnownFRUData(entry.chassisNumber, component, work, kReadBackSize))
        *code = kSerialMismatch;
    CopyTerminated(readBack, size, reinterpret_cast<const char*>(work));
    if (*code != kCheckPassed)
        return false;
    // Case is ignored: "ab12" in the input file matches "AB12" in the device.
    if (strcasecmp(reinterpret_cast<const char*>(work), entry.serialNumber) == 0)
        return true;
    *code = kSerialMismatch;
    return false;
}

bool VerifyUpdateFruTest::TestUpdateFruData(RackDevice* device, int index, int* code,
                                            unsigned char* readBack, int size) {
    *code = kCheckPassed;
    if (index < 0 || index >= componentCount || device == nullptr ||
        device->GetNavigator() == nullptr) {
        *code = kNoSuchDevice;
        return false;
    }
    CRackIpmb& navigator = *device->GetNavigator();
    const FruComponentEntry& entry = components[index];
    const int component = FindComponent(navigator, entry, code);
    if (component < 0)
        return false;

    // The length is passed separately, so the number of bytes written follows serialLength and not
    // a terminator.
    if (!navigator.UpdateSerialNoFromKnownFRUData(
            entry.chassisNumber, component, reinterpret_cast<const uint8_t*>(entry.serialNumber),
            entry.serialLength))
        *code = kWriteFailed;
    // Despite its name, readBack receives the serial number that was to be written; nothing is
    // read from the device. ThrowCheckFailure prints it as the value that could not be written.
    CopyTerminated(readBack, size, entry.serialNumber);
    return *code == kCheckPassed;
}

// Each path throws, so the loops that call it never go on to the next component after a failure.
// The text in readBack is used only for a mismatch or a failed write.
void VerifyUpdateFruTest::ThrowCheckFailure(int code, const FruComponentEntry& entry,
                                            const char* readBack) const {
    switch (code) {
        case kIcmbMismatch:
            // Addresses are printed in hexadecimal with leading zeros: 0x2959 appears as 2959 and
            // 0x59 as 0059.
            throw VexError("Either Chassis number or ICMB address is invalid.",
                           strprintf("Read Chassis: %d, ICMB address: %04X", entry.chassisNumber,
                                     entry.icmbAddress));
        case kNoSuchDevice:
            throw VexError("Either Chassis number or I2C address is invalid.",
                           strprintf("Read Chassis: %d, ICMB address: %04X, I2C address: %02X",
                                     entry.chassisNumber, entry.icmbAddress, entry.i2cAddress));
        case kSerialMismatch:
            throw VexError("Serial number did not match the one found for device.",
                           strprintf("Expected serial number %s but read %s instead.",
                                     entry.serialNumber, readBack));
        case kWriteFailed:
        // An unknown code shares the write failure's text, so a new check code needs its own case
        // to be reported properly.
        default:
            throw VexError("Unable to update Board Id Serial number for device.",
                           strprintf("Unable to write serial number %s.", readBack));
    }
}
