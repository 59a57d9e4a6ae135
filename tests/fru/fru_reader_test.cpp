// parseEepromFruDevice end to end over controllers registered with the host: controller
// selection, the pairing of open and close, failures, and the EEPROM read stage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "fru/fru_eeprom_reader.h"
#include "fru/fru_image_builder.h"
#include "fru/fru_test_util.h"
#include "vex/controllers.h"
#include "vex/vex.h"

using namespace frutest;

namespace {

// A management processor controller serving images from memory, counting what it is
// asked and failing where a test says.
class FakeController : public KestolController {
  public:
    using KestolController::KestolController;

    // One recorded ReadI2C call. The offset is kept as a number, already decoded from its bytes,
    // so a test can compare positions whatever the offset length was.
    struct Read {
        uint8_t bus, device;
        unsigned offset;
        int count, offsetLength;
    };

    void OpenI2CChannel() override {
        // Counted before the throw, so a refused open shows as opens 1 with closes 0.
        ++opens;
        if (failOpen)
            throw VexError("open failed", GetName());
    }
    void CloseI2CChannel() override { ++closes; }
    void ReadI2C(uint8_t bus, uint8_t device, uint8_t* destination, const uint8_t* offset,
                 int count, int offsetLength) override {
        // Two offset bytes are joined high byte first, so {0x01, 0x02} means 0x102. With any other
        // length only the first byte counts.
        const unsigned start = offsetLength == 2 ? (offset[0] << 8 | offset[1]) : offset[0];
        // Recorded before the failure check, so a read that is about to throw still appears in the
        // list.
        reads.push_back({bus, device, start, count, offsetLength});
        // A negative failReadFrom switches failures off. Only the start of a read is compared:
        // with 8, a read starting at 0 succeeds even if it runs beyond 8, and one starting at 8
        // throws.
        if (failReadFrom >= 0 && start >= static_cast<unsigned>(failReadFrom))
            throw VexError("read failed", GetName());
        // Indexing the map creates an empty image for an address no test has set, so such a read
        // gives 0xFF bytes instead of an error.
        const Bytes& image = images[{bus, device}];
        for (int i = 0; i < count; ++i)
            destination[i] = start + i < image.size() ? image[start + i] : 0xFF;
    }

    std::map<std::pair<uint8_t, uint8_t>, Bytes> images;
    std::vector<Read> reads;
    int opens = 0, closes = 0;
    bool failOpen = false;
    int failReadFrom = -1;
};

// Can be registered and found by name but is not a KestolController, so a record naming it must be
// passed over.
class OtherController : public Controller {
  public:
    using Controller::Controller;
};

class FruReaderTest : public ::testing::Test {
  protected:
    // Settings and registered controllers are global to the process and would leak from one test
    // to the next. Tests that loop over cases also call this directly to begin each case empty;
    // controller pointers from the previous case must not be used after that.
    void SetUp() override {
        dvmClearHostSettings();
        dvmGetControllerORB()->Clear();
        unsetenv("VORLAN_NRV_PCI_ID");
    }
    void TearDown() override {
        // Debug output is switched off here too, because a test may leave it on, as the reset test
        // at the end does.
        EnableDebugOutput(false);
        dvmClearHostSettings();
        dvmGetControllerORB()->Clear();
    }

    // The registry takes over the controller. The returned pointer is for setting up and
    // inspecting it, and is good only until the registry is cleared.
    FakeController* AddController(const std::string& name) {
        auto controller = std::make_unique<FakeController>(name);
        FakeController* raw = controller.get();
        dvmGetControllerORB()->Register(std::move(controller));
        return raw;
    }
    // Stores one EEPROM record under its index: index 3 becomes "FRUEEPROM3". The attributes are
    // pasted in as XML text, so the caller supplies the quotes.
    static void Eeprom(int index, const std::string& attributes) {
        dvmSetUnprobedDeviceInfo("FRUEEPROM" + std::to_string(index),
                                 "<device " + attributes + "/>");
    }
    // Without this record the reader still opens and closes the channel but reads no image, which
    // is what ControllerSelection relies on.
    static void EnableImageReading() {
        dvmSetUnprobedDeviceInfo("FRUPARSING", "<device enabled=\"1\" readImages=\"1\"/>");
    }
    // Runs the reader and answers its debug output.
    static std::string Run(XmlObject& element) {
        // Debug output and the capture must both be on before the parser runs, or its messages are
        // lost. The result is checked with EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        EnableDebugOutput(true);
        testing::internal::CaptureStderr();
        EXPECT_EQ(parseEepromFruDevice(element), "");
        const std::string lines = testing::internal::GetCapturedStderr();
        EnableDebugOutput(false);
        return lines;
    }
};

TEST_F(FruReaderTest, NoRecordsGivesTheTwoAttributesOnly) {
    XmlObject element;
    element.SetTag(xmldef::device);
    Run(element);
    EXPECT_EQ(element.GetAttributeValue(xmldef::category), "Rack Topology");
    EXPECT_EQ(element.GetAttributeValue(xmldef::caption), "Rack");
    EXPECT_EQ(element.GetAttributes().size(), 2u);
    EXPECT_EQ(element.GetObjectCount(), 0u);
}

TEST_F(FruReaderTest, ControllerSelection) {
    struct Case {
        const char* what;
        std::map<int, std::string> records;  // EEPROM index -> controller attribute
        // Expected number of opens on ctlA and ctlB. One open serves the whole call, so two usable
        // names still give 1 and 0.
        int opensA, opensB;
    };
    // In the fourth case "missing" is not registered, so the lookup goes on to record 2 and opens
    // ctlB once. The last case goes on in the same way from "plain", which exists but has the
    // wrong type.
    const Case cases[] = {
        {"only the first name is looked up", {{0, "ctlA"}, {3, "ctlB"}}, 1, 0},
        {"an empty name never opens a channel", {{0, ""}, {1, ""}}, 0, 0},
        {"empty first, named later", {{0, ""}, {5, "ctlB"}}, 0, 1},
        {"unknown name: the next name is tried", {{1, "missing"}, {2, "ctlB"}}, 0, 1},
        {"not a management processor controller", {{0, "plain"}, {7, "ctlA"}}, 1, 0},
    };
    for (const Case& c : cases) {
        // Removes the records of the previous case; otherwise its FRUEEPROM indexes would still
        // take part in the selection.
        SetUp();
        FakeController* a = AddController("ctlA");
        FakeController* b = AddController("ctlB");
        dvmGetControllerORB()->Register(std::make_unique<OtherController>("plain"));
        for (const auto& [index, name] : c.records)
            Eeprom(index, "controller=\"" + name + "\" bus=\"1\" device=\"A0\"");
        XmlObject element;
        Run(element);
        EXPECT_EQ(a->opens, c.opensA) << c.what;
        EXPECT_EQ(b->opens, c.opensB) << c.what;
        // Comparing closes with opens covers both outcomes: a channel that was opened is closed
        // once, and one that was not opened is not closed.
        EXPECT_EQ(a->closes, a->opens) << c.what;
        EXPECT_EQ(b->closes, b->opens) << c.what;
        EXPECT_TRUE(a->reads.empty() && b->reads.empty()) << "reading is off: " << c.what;
        EXPECT_EQ(element.GetObjectCount(), 0u) << c.what;
    }
}

TEST_F(FruReaderTest, OpenFailureEndsTheCallWithoutClose) {
    FakeController* controller = AddController("ctl");
    controller->failOpen = true;
    Eeprom(0, "controller=\"ctl\" device=\"A0\"");
    // A second usable record shows that the failed open is not tried again for the next EEPROM:
    // opens stays at 1.
    Eeprom(1, "controller=\"ctl\" device=\"A2\"");
    EnableImageReading();
    XmlObject element;
    const std::string lines = Run(element);
    EXPECT_NE(lines.find("Failed to open I2C Controller Channel\n"), std::string::npos);
    EXPECT_EQ(controller->opens, 1);
    EXPECT_EQ(controller->closes, 0);
    EXPECT_TRUE(controller->reads.empty());
}

TEST_F(FruReaderTest, ReadsEachEepromInPiecesAndReportsItsDevice) {
    FakeController* controller = AddController("ctl");
    const Bytes small = CardImage(256, false);  // erased bytes after the last record
    const Bytes big = CardImage(1024);
    controller->images[{1, 0xA0}] = small;
    controller->images[{2, 0xA2}] = big;
    Eeprom(0, "controller=\"ctl\" bus=\"1\" device=\"A0\"");
    // Names no controller, so it has to be read through the one chosen by record 0. The gap from
    // index 0 to 3 and the lower-case device are accepted, and config="1" goes with the two-byte
    // offsets checked below.
    Eeprom(3, "bus=\"2\" device=\"a2\" config=\"1\"");
    EnableImageReading();
    XmlObject element;
    Run(element);
    EXPECT_EQ(controller->opens, 1);
    EXPECT_EQ(controller->closes, 1);

    const XmlObject* first = Child(element, xmldef::device, "FRUEEPROM0");
    const XmlObject* second = Child(element, xmldef::device, "FRUEEPROM3");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetAttributeValue(xmldef::value), "Dual Port 10G Mezz");
    const XmlObject* fields = Child(element, xmldef::structure, "FRUEEPROM0");
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(Properties(*fields).back(),
              std::make_pair(std::string("MezzPortID"), std::string("00:11:0a:01:02:04")));
    const XmlObject* raw = Child(element, xmldef::structure, "RawFruData_FRUEEPROM0");
    ASSERT_NE(raw, nullptr);
    // Only up to the end of the last record is read, not the erased rest.
    const size_t used[2] = {CardImage(0, false).size(), CardImage().size()};
    // The dump has one child for 16 bytes, with a last partial row counted in full: 100 bytes
    // would give (100 + 15) / 16 = 7 rows.
    EXPECT_EQ(raw->GetObjectCount(), (used[0] + 15) / 16);

    // Next offset due for the two EEPROMs. Advancing it by the size of the piece just read catches
    // gaps, overlaps and repeated reads alike.
    unsigned expectedOffset[2] = {0, 0};
    for (const FakeController::Read& read : controller->reads) {
        const int eeprom = read.bus == 1 ? 0 : 1;
        EXPECT_LE(read.count, 30);
        EXPECT_EQ(read.offsetLength, eeprom == 0 ? 1 : 2);
        EXPECT_EQ(read.offset, expectedOffset[eeprom]) << "pieces follow one another";
        expectedOffset[eeprom] += read.count;
    }
    // The final offsets equal the used sizes, so reading stopped exactly at the end of the
    // records.
    EXPECT_EQ(expectedOffset[0], used[0]);
    EXPECT_EQ(expectedOffset[1], used[1]);
}

TEST_F(FruReaderTest, ReadFailuresEndTheCallAndCloseTheChannel) {
    struct {
        const char* what;
        // Failing from 0 stops the very first read. Failing from 8 lets the header read at 0
        // through and stops the first read after it, which leads to the other message.
        int failFrom;
        const char* line;
    } cases[] = {{"header", 0, "Failed to read Fru Header DATA on I2C Controller\n"},
                 {"rest", 8, "Failed to read rest of Fru DATA on I2C Controller\n"}};
    for (const auto& c : cases) {
        SetUp();
        FakeController* controller = AddController("ctl");
        controller->images[{0, 0xA0}] = CardImage();
        controller->images[{0, 0xA2}] = CardImage();
        controller->failReadFrom = c.failFrom;
        Eeprom(0, "controller=\"ctl\" device=\"A0\"");
        Eeprom(1, "device=\"A2\"");
        EnableImageReading();
        XmlObject element;
        const std::string lines = Run(element);
        EXPECT_NE(lines.find(c.line), std::string::npos) << c.what;
        EXPECT_EQ(controller->closes, 1) << c.what;
        EXPECT_EQ(element.GetObjectCount(), 0u) << c.what;
        // The second record points at 0xA2, so seeing only 0xA0 proves that the failure ended the
        // whole call and not just the one EEPROM.
        for (const auto& read : controller->reads)
            EXPECT_EQ(read.device, 0xA0) << c.what;
    }
}

TEST_F(FruReaderTest, OneByteOffsetsNeverWrapPast256) {
    // A board area that runs past offset 256: with one offset byte it cannot be reached.
    ImageParts parts;
    // The large first area pushes the board area towards offset 256, and the 40-character text
    // then carries it across.
    parts.internalUse = Area(Bytes(240, 0x11));
    parts.board = BoardArea(
        Concat({Text8("M"), Text8(std::string(40, 'P')), Text8("S"), Text8("P"), Text8("F")}));
    FakeController* controller = AddController("ctl");
    controller->images[{0, 0xA0}] = Image(parts);
    Eeprom(0, "controller=\"ctl\" device=\"A0\"");
    EnableImageReading();
    XmlObject element;
    Run(element);
    // One offset byte reaches 255 at most, so a piece may end at 256 but not beyond: offset 240
    // with 16 bytes just fits.
    for (const auto& read : controller->reads)
        EXPECT_LE(read.offset + read.count, 256u);
    const XmlObject* device = Child(element, xmldef::device, "FRUEEPROM0");
    ASSERT_NE(device, nullptr);
    // The product name could not be read, so the device carries the general text in its place.
    EXPECT_EQ(device->GetAttributeValue(xmldef::value), "Mezzonine Fru Data");
}

TEST_F(FruReaderTest, InvalidHeaderIsReportedWithItsBytes) {
    FakeController* controller = AddController("ctl");
    controller->images[{0, 0xA0}] = Bytes(64, 0xFF);  // an erased part
    Eeprom(0, "controller=\"ctl\" device=\"A0\"");
    EnableImageReading();
    XmlObject element;
    const std::string lines = Run(element);
    EXPECT_NE(lines.find("Failed to get a valid EEPROM header!\n"), std::string::npos);
    const XmlObject* structure = Child(element, xmldef::structure, "FRUEEPROM0");
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(Properties(*structure).at(0).second, "FRU Header is invalid");
    const XmlObject* raw = Child(element, xmldef::structure, "RawFruData_FRUEEPROM0");
    ASSERT_NE(raw, nullptr);
    // Only one row is dumped although the image has 64 bytes, which would fill four: nothing is
    // dumped beyond the header's row when the header is invalid.
    EXPECT_EQ(raw->GetObjectCount(), 1u);
    EXPECT_EQ(controller->closes, 1);
}

TEST_F(FruReaderTest, HostSimulatedController) {
    auto simulated = std::make_unique<SimulatedKestolController>("nrv");
    // Taken before the move below empties the unique_ptr; the counters are read through it
    // afterwards.
    SimulatedKestolController* raw = simulated.get();
    raw->AddEeprom(3, 0xAE, CardImage());
    dvmGetControllerORB()->Register(std::move(simulated));
    Eeprom(2, "controller=\"nrv\" bus=\"3\" device=\"AE\" config=\"0\"");
    EnableImageReading();
    XmlObject element;
    Run(element);
    EXPECT_EQ(raw->GetOpenCount(), 1);
    EXPECT_EQ(raw->GetCloseCount(), 1);
    const XmlObject* device = Child(element, xmldef::device, "FRUEEPROM2");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetAttributeValue(xmldef::value), "Dual Port 10G Mezz");
}

TEST_F(FruReaderTest, ResetWithoutConfiguredProcessorTouchesNothing) {
    XmlObject unused;
    EnableDebugOutput(true);
    testing::internal::CaptureStderr();
    FruResetI2CRegister();
    const std::string lines = testing::internal::GetCapturedStderr();
    // An exact comparison: the entry message is the only output, so no later step reported
    // anything.
    EXPECT_EQ(lines, "In ResetI2CRegister() \n");
}

}  // namespace
