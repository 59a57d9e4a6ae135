// FRU EEPROMs through the C interface: areas, field encodings, byte access, area
// rewrites and their persistence.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <string>

#include "sim_support.h"

using namespace simtest;

namespace {

// Chassis 0x0040 (blade enclosure): device 3 has chassis, board and product areas;
// device 4 shows every encoding; device 1 has a board area larger than the buffer.
std::string TestRack() {
    std::string big;
    for (int i = 0; i < 9; ++i) {
        // With a type/length byte each, nine such fields take 9 * 61 = 549 bytes, more than the
        // 256-byte EEPROM of device 3, hence the larger eepromSize.
        big += "<custom>" + std::string(60, static_cast<char>('a' + i)) + "</custom>";
    }
    return R"(<rack name="Test Rack/1">
  <server chassis="0x0040" slot="0x82"/>
  <chassis recordId="9" productId="2" icmb="0x0040" serial="SER1">
    <managementProcessor device="2"/>
    <component device="3">
      <chassisArea chassisType="0x17">
        <partNumber>CPN-100 </partNumber><serialNumber>CSER01</serialNumber>
      </chassisArea>
      <boardArea mfgMinutes="0x010203">
        <manufacturer>Maker</manufacturer><productName>Board X</productName>
        <serialNumber>OLD12345</serialNumber><partNumber>BPN-7</partNumber>
        <custom tag="0xD2">A01</custom>
      </boardArea>
      <productArea>
        <manufacturer>Maker</manufacturer><productName>Product Y</productName>
        <serialNumber>PSER99</serialNumber>
      </productArea>
    </component>
    <component device="4">
      <boardArea>
        <manufacturer encoding="6bit">MAKER CO</manufacturer>
        <productName encoding="bcdplus">12-34.5</productName>
        <serialNumber encoding="8bit">s/n 42</serialNumber>
        <partNumber encoding="binary">de ad be ef</partNumber>
        <custom tag="0xD3" encoding="6bit">ASM1</custom>
      </boardArea>
    </component>
    <component device="1" eepromSize="2048">
      <boardArea>)" +
           big + R"(</boardArea>
    </component>
  </chassis>
</rack>)";
}

constexpr uint16_t kChassis = 0x0040;
constexpr uint8_t kI2cDevice3 = 0x30;  // blade enclosure position of device 3

// The bytes are filled only when result is 0, so tests assert the result before they index them.
struct Area {
    int result;
    std::vector<uint8_t> bytes;  // the area as served (header stripped)
};

// Reads one area by letter and code, and on every call also checks that the library stays inside
// the buffer: the 8 bytes after it hold 0xEE and must still do so afterwards.
Area ReadArea(char letter, int code, uint8_t device) {
    uint8_t buffer[XRBIPMB_FRU_BUFFER_SIZE + 8];
    std::memset(buffer, 0, XRBIPMB_FRU_BUFFER_SIZE);
    std::memset(buffer + XRBIPMB_FRU_BUFFER_SIZE, 0xEE, 8);
    Area a;
    a.result = ipmb_get_data_ex(letter, kChassis, device, code, buffer, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(buffer[XRBIPMB_FRU_BUFFER_SIZE + i], 0xEE);
    if (a.result == 0) {
        // Byte 12 is the area's first and byte 13 its length in units of 8. A length beyond the
        // buffer is limited to what the buffer holds.
        const size_t length = std::min<size_t>(buffer[13] * 8u, XRBIPMB_FRU_BUFFER_SIZE - 12);
        a.bytes.assign(buffer + 12, buffer + 12 + length);
    }
    return a;
}

// Decodes the fields in order; fixed is the number of bytes before the first one, 6 in a board
// area and 3 in a chassis or product area.
std::vector<std::string> FieldTexts(const std::vector<uint8_t>& area, size_t fixed) {
    std::vector<std::string> texts;
    for (const auto& f : AreaFields(area.data(), area.size(), fixed)) {
        texts.push_back(DecodeField(f.data()));
    }
    return texts;
}

class TestRackFru : public ::testing::Test {
  protected:
    // The client is already started by the member initialiser below. A failed assertion here keeps
    // the test body from running.
    void SetUp() override { ASSERT_EQ(client_->start_result(), 0); }
    std::unique_ptr<StartedClient> client_ = std::make_unique<StartedClient>(TestRack());
    uint16_t path_[3] = {0x20, 0, 0};  // local chassis bus, served by the controller
    // Device n answers at 0xAE + 2 * n, which makes device 3 0xB4.
    _RackAddress device3_ = LocalRoute(0xAE + 2 * 3);
};

TEST_F(TestRackFru, AreasCarryTheModelFieldsInTheirEncodings) {
    const Area board = ReadArea('B', 9, 3);
    ASSERT_EQ(board.result, 0);
    ASSERT_EQ(board.bytes.size() % 8, 0u);
    EXPECT_EQ(ByteSum(board.bytes.data(), board.bytes.size()), 0);
    EXPECT_EQ(board.bytes[0], 1);
    // The three bytes are stored lowest first: 03 02 01 reads as 0x010203.
    EXPECT_EQ(board.bytes[3] | board.bytes[4] << 8 | board.bytes[5] << 16, 0x010203);
    // The empty fifth text is a standard field that the model leaves out, and the custom field
    // follows with its tag as first character. The literal is split because \xD2A01 would be read
    // as one hex escape.
    EXPECT_EQ(FieldTexts(board.bytes, 6),
              (std::vector<std::string>{"Maker", "Board X", "OLD12345", "BPN-7", "",
                                        "\xD2"
                                        "A01"}));

    const Area chassis = ReadArea('C', 8, 3);
    ASSERT_EQ(chassis.result, 0);
    EXPECT_EQ(chassis.bytes[2], 0x17);
    EXPECT_EQ(chassis.bytes[3], 0xC8) << "8-bit part number of 8 characters at byte 3";
    EXPECT_EQ(ByteSum(chassis.bytes.data(), chassis.bytes.size()), 0);
    EXPECT_EQ(FieldTexts(chassis.bytes, 3), (std::vector<std::string>{"CPN-100 ", "CSER01"}));

    const Area product = ReadArea('P', 7, 3);
    ASSERT_EQ(product.result, 0);
    // All seven standard fields are present, those missing from the model as empty ones, so the
    // serial number keeps its place as the fifth.
    EXPECT_EQ(FieldTexts(product.bytes, 3),
              (std::vector<std::string>{"Maker", "Product Y", "", "", "PSER99", "", ""}));

    const Area encoded = ReadArea('B', 9, 4);
    ASSERT_EQ(encoded.result, 0);
    const auto fields = AreaFields(encoded.bytes.data(), encoded.bytes.size(), 6);
    ASSERT_EQ(fields.size(), 6u);
    // The top two bits of a field's first byte give its encoding: 2 is 6-bit, 1 BCD plus, 0 binary
    // and 3 8-bit text.
    EXPECT_EQ(fields[0][0] >> 6, 2);
    EXPECT_EQ(DecodeField(fields[0].data()), "MAKER CO");
    EXPECT_EQ(fields[1][0] >> 6, 1);
    // BCD plus packs two characters into a byte, so the 7 characters are padded to 8 with a space.
    EXPECT_EQ(DecodeField(fields[1].data()), "12-34.5 ");
    EXPECT_EQ(DecodeField(fields[2].data()), "s/n 42");
    // The first byte 0x04 is type 0, binary, with a length of 4.
    EXPECT_EQ(fields[3], (std::vector<uint8_t>{0x04, 0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(fields[5][1], 0xD3);
    // The custom field is its type/length byte, the tag and then the packed text. Decoding it
    // needs a field without the tag, so one is built here: four 6-bit characters fill 3 bytes,
    // which gives 0x83.
    const uint8_t tail[] = {static_cast<uint8_t>(0x80 | (fields[5].size() - 2)), fields[5][2],
                            fields[5][3], fields[5][4]};
    EXPECT_EQ(DecodeField(tail), "ASM1");
}

TEST_F(TestRackFru, MissingAreasAndComponentsFail) {
    EXPECT_NE(ReadArea('C', 8, 4).result, 0) << "device 4 has no chassis area";
    EXPECT_NE(ReadArea('M', 10, 3).result, 0);
    EXPECT_NE(ReadArea('B', 8, 3).result, 0) << "letter and code disagree";
    EXPECT_NE(ReadArea('B', 9, 2).result, 0) << "no component at device 2";
    uint8_t buffer[XRBIPMB_FRU_BUFFER_SIZE] = {};
    EXPECT_NE(ipmb_get_data_ex('B', 0x0041, 3, 9, buffer, 0), 0);
}

TEST_F(TestRackFru, LargeAreaIsCutAtTheBuffer) {
    const Area big = ReadArea('B', 9, 1);
    ASSERT_EQ(big.result, 0);
    // The first 12 bytes of the buffer are not part of the area. That nothing was written past the
    // end is checked by the guard bytes in ReadArea.
    EXPECT_EQ(big.bytes.size(), XRBIPMB_FRU_BUFFER_SIZE - 12u);
}

TEST_F(TestRackFru, EepromBytesAreTheAreasBytes) {
    int type = 0;
    uint8_t size = 0;
    ASSERT_GE(get_fru_type(1, device3_.path, 0, &type, &size), 0);
    EXPECT_EQ(size, 1);
    uint8_t header[8] = {};
    ASSERT_EQ(read_fru_data(1, device3_.path, 0, 0, 8, 8, header), 8);
    EXPECT_EQ(header[0], 1);
    EXPECT_EQ(ByteSum(header, 8), 0);
    // Header byte 3 holds the board area's offset in units of 8 bytes.
    const size_t boardOffset = header[3] * 8u;

    // A byte written at the board's serial number shows in the area read.
    const Area before = ReadArea('B', 9, 3);
    // 6 fixed bytes, 1 + 5 for Maker, 1 + 7 for Board X and the serial number's own type/length
    // byte make 21. One less is that type/length byte, where decoding starts.
    const size_t serialData = 6 + 6 + 8 + 1;  // manufacturer, product name, then serial data
    ASSERT_EQ(DecodeField(before.bytes.data() + serialData - 1), "OLD12345");
    uint8_t letter = 'N';
    ASSERT_EQ(write_fru_data(1, device3_.path, 0, static_cast<int>(boardOffset + serialData), 1, 1,
                             &letter),
              1);
    uint8_t back = 0;
    ASSERT_EQ(
        read_fru_data(1, device3_.path, 0, static_cast<int>(boardOffset + serialData), 1, 1, &back),
        1);
    EXPECT_EQ(back, 'N');
    // The byte interface and the area read must work on the same storage: only the O has become an
    // N.
    EXPECT_EQ(DecodeField(ReadArea('B', 9, 3).bytes.data() + serialData - 1), "NLD12345");

    uint8_t bytes[16] = {};
    // Offset 250 plus 8 bytes ends at 258, beyond the 256 bytes.
    EXPECT_LT(read_fru_data(1, device3_.path, 0, 250, 8, 8, bytes), 0) << "past the EEPROM";
    EXPECT_LT(read_fru_data(1, device3_.path, 0, -1, 1, 1, bytes), 0);
    EXPECT_LT(read_fru_data(1, device3_.path, 0, 0, 4, 1, bytes), 0) << "unit 4";
    // 256 is the first offset past the end.
    EXPECT_LT(write_fru_data(1, device3_.path, 0, 256, 1, 1, bytes), 0);
    _RackAddress controller = LocalRoute(0x20);
    _RackAddress empty = LocalRoute(0xAE + 2 * 7);
    // The controller at 0x20 and the unused position of device 7 offer no EEPROM.
    EXPECT_LT(get_fru_type(1, controller.path, 0, &type, &size), 0);
    EXPECT_LT(get_fru_type(1, empty.path, 0, &type, &size), 0);
}

TEST_F(TestRackFru, GetAreaSummarisesTheArea) {
    uint8_t summary[3] = {};
    uint8_t bytes[256 + 8];
    std::memset(bytes, 0xEE, sizeof(bytes));
    ASSERT_EQ(get_area(1, path_, kI2cDevice3, 2, 7, summary, bytes), 0);
    const Area board = ReadArea('B', 9, 3);
    uint8_t header[8] = {};
    ASSERT_EQ(read_fru_data(1, device3_.path, 0, 0, 8, 8, header), 8);
    // The summary holds the area's offset and length, both in units of 8 bytes, and its last byte,
    // the checksum.
    EXPECT_EQ(summary[0], header[3]);
    EXPECT_EQ(summary[1] * 8u, board.bytes.size());
    EXPECT_EQ(summary[2], board.bytes.back());
    EXPECT_EQ(std::memcmp(bytes, board.bytes.data(), board.bytes.size()), 0);
    // The first byte after the area must be left as it was.
    EXPECT_EQ(bytes[board.bytes.size()], 0xEE);

    // The same EEPROM is reached with three hops through the chassis address instead of the local
    // path of one.
    uint16_t bridged[3] = {0x20, kChassis, 0x20};
    EXPECT_EQ(get_area(3, bridged, kI2cDevice3, 1, 5, summary, bytes), 0);
    EXPECT_NE(get_area(1, path_, kI2cDevice3, 1, 7, summary, bytes), 0) << "chassis needs 5";
    EXPECT_NE(get_area(1, path_, kI2cDevice3, 4, 7, summary, bytes), 0);
    EXPECT_NE(get_area(1, path_, 0x02, 2, 7, summary, bytes), 0) << "nothing at device 2";
    uint16_t device[3] = {0xB6, 0, 0};
    // 0xB6 is the address of device 4, not of the controller that serves areas.
    EXPECT_NE(get_area(1, device, kI2cDevice3, 2, 7, summary, bytes), 0);
}

// One field replacement: area is 1 for chassis, 2 for board and 3 for product, index counts fields
// from 0, and fixed is the area's byte count before its first field.
struct ModCase {
    const char* what;
    int area, selector;
    uint8_t index;
    std::string text;
    size_t fixed;
};

TEST_F(TestRackFru, ModAreaRepacksAndMovesFollowingAreas) {
    const ModCase cases[] = {
        {"board serial grows", 2, 7, 2, "NEW-SERIAL-0123456789", 6},
        {"board serial shrinks", 2, 7, 2, "S1", 6},
        {"chassis serial grows", 1, 5, 1, std::string(40, 'C'), 3},
        {"product manufacturer", 3, 7, 0, "Other Maker Inc", 3},
    };
    // Both tables are indexed by area number, which starts at 1, so entry 0 is a filler.
    const char letters[] = {0, 'C', 'B', 'P'};
    const int codes[] = {0, 8, 9, 7};
    for (const ModCase& c : cases) {
        SCOPED_TRACE(c.what);
        // 0xC0 marks 8-bit text and the low six bits hold the length: the 21 characters of the
        // first case give 0xD5.
        std::vector<uint8_t> field{static_cast<uint8_t>(0xC0 | c.text.size())};
        field.insert(field.end(), c.text.begin(), c.text.end());
        // The cases build on each other's changes, so the expected fields come from the current
        // EEPROM and not from the model.
        std::vector<std::string> expected =
            FieldTexts(ReadArea(letters[c.area], codes[c.area], 3).bytes, c.fixed);
        expected[c.index] = c.text;
        const auto others = {1, 2, 3};
        std::vector<std::vector<std::string>> before;
        for (int a : others)
            before.push_back(FieldTexts(ReadArea(letters[a], codes[a], 3).bytes, a == 2 ? 6 : 3));

        uint8_t summary[3] = {};
        ASSERT_EQ(mod_area(1, path_, kI2cDevice3, c.area, c.selector, summary, nullptr, c.index,
                           field.data()),
                  0);
        const Area changed = ReadArea(letters[c.area], codes[c.area], 3);
        ASSERT_EQ(changed.result, 0);
        EXPECT_EQ(changed.bytes.size() % 8, 0u);
        EXPECT_EQ(summary[1] * 8u, changed.bytes.size());
        EXPECT_EQ(ByteSum(changed.bytes.data(), changed.bytes.size()), 0);
        EXPECT_EQ(FieldTexts(changed.bytes, c.fixed), expected);

        uint8_t header[8] = {};
        ASSERT_EQ(read_fru_data(1, device3_.path, 0, 0, 8, 8, header), 8);
        EXPECT_EQ(ByteSum(header, 8), 0);
        // Offset plus length of one area must give the offset of the next, so growing or shrinking
        // leaves neither gap nor overlap.
        EXPECT_EQ(header[2] + ReadArea('C', 8, 3).bytes.size() / 8, header[3]) << "board follows";
        EXPECT_EQ(header[3] + ReadArea('B', 9, 3).bytes.size() / 8, header[4]) << "product follows";
        size_t k = 0;
        for (int a : others) {
            if (a != c.area) {
                EXPECT_EQ(FieldTexts(ReadArea(letters[a], codes[a], 3).bytes, a == 2 ? 6 : 3),
                          before[k]);
            }
            // Counts the changed area too, although it is not compared, to keep k in step with the
            // list taken before.
            ++k;
        }
    }
}

TEST_F(TestRackFru, ModAreaRefusesWhatCannotBeWritten) {
    const Area before = ReadArea('B', 9, 3);
    uint8_t field[64] = {0xC3, 'A', 'B', 'C'};
    EXPECT_NE(mod_area(1, path_, kI2cDevice3, 2, 5, nullptr, nullptr, 2, field), 0) << "selector";
    // The board area has five standard fields and one custom field, indexes 0 to 5, so 6 is just
    // past the end.
    EXPECT_NE(mod_area(1, path_, kI2cDevice3, 2, 7, nullptr, nullptr, 6, field), 0) << "index";
    EXPECT_NE(mod_area(1, path_, kI2cDevice3, 2, 7, nullptr, nullptr, 2, nullptr), 0);
    // As a type/length byte 0xC1 would mean one character of 8-bit text, but it is reserved as the
    // end marker.
    field[0] = 0xC1;
    EXPECT_NE(mod_area(1, path_, kI2cDevice3, 2, 7, nullptr, nullptr, 2, field), 0)
        << "the end marker is no field";
    // Custom fields of 63 bytes until the 256-byte EEPROM is full.
    std::memset(field + 1, 'Z', 63);
    // 0xFF is 0xC0 with the largest length, 63, so the field fills its 64-byte array exactly.
    field[0] = 0xFF;
    int result = 0;
    // Four such fields alone would need 4 * 64 = 256 bytes, leaving no room for the header and the
    // other areas, so one of the calls must be refused. The loop stops at the first refusal.
    for (uint8_t index = 0; index < 4 && result == 0; ++index) {
        result = mod_area(1, path_, kI2cDevice3, 2, 7, nullptr, nullptr, index, field);
    }
    EXPECT_NE(result, 0) << "the areas no longer fit";
    const Area after = ReadArea('B', 9, 3);
    // The refused write must leave a valid area, and the difference from before shows that an
    // earlier write was accepted.
    EXPECT_EQ(ByteSum(after.bytes.data(), after.bytes.size()), 0);
    EXPECT_NE(after.bytes, before.bytes);
}

// One library lifetime in a child process: replace the board serial number.
void UpdateSerialInChild(const std::string& model, const std::string& eepromDir) {
    // The child has its own copy of the library's state, so what the parent sees later can only
    // have come through the folder.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        TempDir dir;
        setenv("XRBIPMB_RACK", dir.Write("m.xml", model).c_str(), 1);
        setenv("XRBIPMB_EEPROM_DIR", eepromDir.c_str(), 1);
        int failed = start_dispatch_client(nullptr) != 0;
        uint16_t path[3] = {0x20, 0, 0};
        // 0xC6 announces six characters of 8-bit text, NEW001.
        uint8_t field[] = {0xC6, 'N', 'E', 'W', '0', '0', '1'};
        // Failures are collected rather than returned at once, so the client is stopped in either
        // case.
        failed |= mod_area(1, path, kI2cDevice3, 2, 7, nullptr, nullptr, 2, field) != 0;
        stop_dispatch_client();
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit code means something only if the child ended normally.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

TEST(FruPersistence, WrittenEepromsSurviveTheProcess) {
    TempDir eeproms;
    UpdateSerialInChild(TestRack(), eeproms.Path());
    // The space and the slash of the rack name Test Rack/1 become underscores, followed by chassis
    // 0040 and device 03.
    const std::string file = eeproms.Path() + "/Test_Rack_1_0040_03.fru";
    // The whole EEPROM is stored, not just the changed area.
    EXPECT_EQ(ReadText(file).size(), 256u);

    ScopedEnv dir("XRBIPMB_EEPROM_DIR", eeproms.Path().c_str());
    {
        StartedClient client(TestRack());
        ASSERT_EQ(client.start_result(), 0);
        EXPECT_EQ(FieldTexts(ReadArea('B', 9, 3).bytes, 6)[2], "NEW001");
        EXPECT_EQ(FieldTexts(ReadArea('B', 9, 4).bytes, 6)[2], "s/n 42") << "never written";
    }
    // Without the folder the model's EEPROMs come back.
    ScopedEnv none("XRBIPMB_EEPROM_DIR", nullptr);
    // The folder setting above is still in scope; the inner one hides it for this client.
    StartedClient client(TestRack());
    EXPECT_EQ(FieldTexts(ReadArea('B', 9, 3).bytes, 6)[2], "OLD12345");
}

}  // namespace
