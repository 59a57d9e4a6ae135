// Navigator operations that need no rack: keys, routes, the I2C table, argument checks,
// serial number comparison, messages, library names and the stored form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "component/entry_points.h"
#include "persist/stream_ops.h"
#include "rack/crack_ipmb.h"
#include "rack/rack_device.h"
#include "rack_test_util.h"

namespace {

// A navigator whose rack record holds chassis at the given addresses; no library.
class NavigatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Never the installed library: a start attempt must fail here.
        setenv("XRBIPMB_LIBRARY", "/nonexistent/libxrbipmb.so", 1);
    }
    // Appends at the current count and then raises it, so the first chassis added has index 0, the
    // index the route tests use.
    void AddChassis(uint16_t address, const char* serial = "") {
        chassis_entry& entry = nav.rackInfo.chassis[nav.rackInfo.chassisCount++];
        entry.icmbAddress = address;
        // strncpy fills the rest of the field with zeros and sets no terminator when the serial
        // fills it, so this is a fixed-width field and not always a C string.
        std::strncpy(entry.serialNumber, serial, sizeof(entry.serialNumber));
    }
    // Built anew for each test, so each one starts with an unstarted navigator and no chassis
    // added.
    CRackIpmb nav;
};

// A key starts with the type as a raw byte, the value 9 and not the digit "9"; readable text
// follows.
std::string Key(uint8_t type, const char* rest) {
    return std::string(1, static_cast<char>(type)) + rest;
}

TEST_F(NavigatorTest, CreateKeyLeavesOutZeroParts) {
    struct Case {
        uint16_t address;
        uint8_t slot;
        std::string key;
    };
    // The address is written as four hex digits and the slot as two after a point. A zero slot
    // drops the point as well, so 0x1234 with slot 0 is just "1234", and a zero address with a
    // zero slot leaves the type byte alone.
    const Case cases[] = {{0x1234, 0x05, Key(9, "1234.05")},
                          {0x1234, 0x00, Key(9, "1234")},
                          {0x0030, 0x85, Key(9, "0030.85")},
                          {0x0000, 0x00, Key(9, "")}};
    for (const Case& c : cases) {
        char key[kComponentKeySize];
        // The filler makes sure that the terminator read below was written by create_key.
        std::memset(key, '#', sizeof(key));
        EXPECT_EQ(nav.create_key(key, c.address, c.slot, componentBoard), 0);
        EXPECT_EQ(std::string(key), c.key);
    }
    // create_key also remembers the type it was last given; the state file test expects that value
    // to be stored.
    EXPECT_EQ(nav.lastKeyType, componentBoard);
}

TEST_F(NavigatorTest, ParseKey) {
    char type = 0;
    // Starts at 1, like slot, so that the zeros checked after the failed call must have been
    // written by it.
    uint16_t address = 1;
    uint8_t slot = 1;
    EXPECT_EQ(CRackIpmb::parse_key("", &type, &address, &slot), -0x10000);
    EXPECT_EQ(address, 0);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(CRackIpmb::parse_key(Key(8, "0a3f.1c").c_str(), &type, &address, &slot), 0);
    EXPECT_EQ(type, 8);
    EXPECT_EQ(address, 0x0A3F);
    EXPECT_EQ(slot, 0x1C);
    // A key without a slot must clear the output, which still holds 0x1C from the call before.
    EXPECT_EQ(CRackIpmb::parse_key(Key(7, "0030").c_str(), &type, &address, &slot), 0);
    EXPECT_EQ(address, 0x0030);
    EXPECT_EQ(slot, 0);
}

TEST_F(NavigatorTest, KeyToAddress) {
    // The navigator's own address decides the length of a route: a key with 0010 stays local, any
    // other address has to go through another chassis.
    nav.myChassisAddress = 0x0010;
    struct Case {
        std::string key;
        int hops;
        uint16_t path[3];
        uint8_t slot;
    };
    // A local key needs the single hop 0x20. A remote one goes to 0x20, then to the chassis
    // address, then to 0x20 there, or to 0x00 if bit 7 of the slot is set. That bit is removed
    // from the slot returned: 0x85 gives 5.
    const Case cases[] = {
        {Key(9, "1234.05"), 3, {0x20, 0x1234, 0x20}, 5},
        {Key(9, "1234.85"), 3, {0x20, 0x1234, 0x00}, 5},  // bit 7: the chassis bus itself
        {Key(9, "0010.05"), 1, {0x20, 0, 0}, 5},          // this server's chassis
        {Key(9, ""), 1, {0x20, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        // Leaves out the first character, the unprintable type byte.
        SCOPED_TRACE(c.key.substr(1));
        int hops = 0;
        uint16_t path[3] = {};
        uint8_t slot = 0;
        ASSERT_EQ(nav.key_to_addr(c.key.c_str(), &hops, path, &slot), 0);
        EXPECT_EQ(hops, c.hops);
        // Only the first hops entries count; the rest of the path is not compared.
        for (int i = 0; i < c.hops; ++i)
            EXPECT_EQ(path[i], c.path[i]) << i;
        EXPECT_EQ(slot, c.slot);
    }
    int hops = 0;
    uint16_t path[3] = {};
    uint8_t slot = 0;
    // A string without even the type byte is refused, while the last row above, a type byte alone,
    // is valid and means the local chassis.
    EXPECT_EQ(nav.key_to_addr("", &hops, path, &slot), -0x10000);
}

TEST_F(NavigatorTest, SlotToI2cAddress) {
    // The answers don't simply rise with the slot: 11 gives 0x0E again, as 1 does. Slots 0 and 20
    // give 0xFF, which differs from the 0x00 given for 12 and 19, so a caller has to tell the two
    // apart.
    const std::pair<int, uint8_t> cases[] = {{0, 0xFF},  {1, 0x0E},  {10, 0x28}, {11, 0x0E},
                                             {12, 0x00}, {18, 0x1C}, {19, 0x00}, {20, 0xFF}};
    for (const auto& [slot, address] : cases)
        EXPECT_EQ(CRackIpmb::get_rack_i2c_addr(0x1234, static_cast<uint8_t>(slot)), address)
            << slot;
}

TEST_F(NavigatorTest, Routes) {
    // The only chassis in the record, so index 0 is valid and 1 is the first one refused.
    AddChassis(0x0030);
    struct Case {
        int chassis;
        int slave;
        RACKNAVcode code;
        int hops;
        uint16_t path[3];
    };
    // Chassis -1 is the local one and takes one hop; a chassis from the record takes three, with
    // its recorded address in the middle. Slave -1 stands for 0x20 and slave 0 for 0x00, while 1
    // and 3 give 0xB0 and 0xB4, steps of 2 for each slave.
    const Case cases[] = {{-1, -1, RACKNAV_SUCCESS, 1, {0x20}},
                          {-1, 3, RACKNAV_SUCCESS, 1, {0xB4}},
                          {-1, 0, RACKNAV_SUCCESS, 1, {0x00}},
                          {0, 0, RACKNAV_SUCCESS, 3, {0x20, 0x30, 0x00}},
                          {0, 1, RACKNAV_SUCCESS, 3, {0x20, 0x30, 0xB0}},
                          {1, 0, RACKNAV_INVALID_CHASSIS_INDEX, 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chassis << "," << c.slave);
        _RackAddress address;
        // Filled with a value none of the rows expects, so that a field left unwritten, such as
        // instance, would fail its check.
        std::memset(&address, 0xEE, sizeof(address));
        ASSERT_EQ(nav.DetermineTargetAddress(&address, c.chassis, c.slave), c.code);
        // On a refused index only the code is checked; nothing is expected of the contents.
        if (c.code != RACKNAV_SUCCESS)
            continue;
        EXPECT_EQ(address.hopCount, c.hops);
        for (int i = 0; i < c.hops; ++i)
            EXPECT_EQ(address.path[i], c.path[i]) << i;
        EXPECT_EQ(address.chassisIndex, c.chassis);
        EXPECT_EQ(address.slave, c.slave);
        EXPECT_EQ(address.instance, 0);
    }
}

// Checks that come before the rack is needed, and the rack needed when none is started.
TEST_F(NavigatorTest, ArgumentChecksAndUnstartedDispatcher) {
    char buffer[kRecordBufferSize];
    _RackAddress address{};
    EXPECT_EQ(nav.RackNav_GetInfo(getinfoRack, nullptr, kRecordBufferSize, &address),
              RACKNAV_BUFFER_REQUIRED);
    // The address is null here too, yet the size error is returned: the buffer is checked before
    // the other parameters.
    EXPECT_EQ(nav.RackNav_GetInfo(getinfoSwitchHealth, buffer, kRecordBufferSize - 1, nullptr),
              RACKNAV_INVALID_BUFFER_SIZE);
    // With the buffer in order the missing address is reported, still before the dispatcher is
    // looked at.
    EXPECT_EQ(nav.RackNav_GetInfo(getinfoQuonHealth, buffer, kRecordBufferSize, nullptr),
              RACKNAV_PARAMETER_MISSING);
    // This request can do without an address, so the same null passes and the unstarted dispatcher
    // is the next obstacle.
    EXPECT_EQ(nav.RackNav_GetInfo(getinfoRack, buffer, kRecordBufferSize, nullptr),
              RACKNAV_DISPATCH_START);
    EXPECT_EQ(nav.RackNav_BuildTargetAddress(&address, -1, -1), RACKNAV_DISPATCH_START);
    _FunctionArgs args{};
    EXPECT_EQ(nav.RackNav_NetFunction(&args), RACKNAV_DISPATCH_START);
    _RequestArgs request{};
    EXPECT_EQ(nav.RackNav_RequestEEPROM(&request), RACKNAV_DISPATCH_START);
    // Both start at 7 to show that the outputs are set to zero even when the call fails.
    uint16_t chassis = 7;
    uint8_t slot = 7;
    EXPECT_EQ(nav.RackNav_WhoAmI(&chassis, &slot), RACKNAV_DISPATCH_START);
    EXPECT_EQ(chassis, 0);
    EXPECT_EQ(slot, 0);
    // An explicit start fails as well, since SetUp names a library that doesn't exist, and the
    // navigator must stay unstarted afterwards.
    EXPECT_EQ(nav.RackNav_StartIpmbDispatcher(), RACKNAV_DISPATCH_START);  // no library
    EXPECT_FALSE(nav.RackNav_IsDispatchStarted());
}

TEST_F(NavigatorTest, CompareChassisSerialNumber) {
    // The recorded serial is padded with spaces. The comparison ignores them and the case of the
    // letters, and the output is the recorded form without its padding.
    AddChassis(0x0010, "AB12CD      ");
    AddChassis(0x0030, "XY99");
    char out[80] = "unchanged";
    EXPECT_TRUE(nav.CmpSerialNoFromKnownRack(0x0010, "ab12cd", out, sizeof(out)));
    EXPECT_STREQ(out, "AB12CD");
    // On a mismatch the known serial is still handed out, so a caller can show what was expected.
    EXPECT_FALSE(nav.CmpSerialNoFromKnownRack(0x0030, "XY98", out, sizeof(out)));
    EXPECT_STREQ(out, "XY99");
    std::strcpy(out, "unchanged");
    // An address that isn't in the record leaves the output alone, so false by itself doesn't tell
    // the caller whether out was filled.
    EXPECT_FALSE(nav.CmpSerialNoFromKnownRack(0x0040, "XY99", out, sizeof(out)));
    EXPECT_STREQ(out, "unchanged");
    char shortOut[4];
    // Four bytes hold three characters and the terminator. The result is false although the serial
    // given is the right one, so a short buffer makes the comparison fail.
    EXPECT_FALSE(nav.CmpSerialNoFromKnownRack(0x0010, "AB12CD", shortOut, sizeof(shortOut)));
    EXPECT_STREQ(shortOut, "AB1");
}

TEST_F(NavigatorTest, CorruptChassisCountStaysInsideTheRecord) {
    // A count this large can come from a damaged record: the search has to stop at the end of the
    // array, and index 12 must be refused although it is below the count.
    nav.rackInfo.chassisCount = 1000;
    char out[8];
    EXPECT_FALSE(nav.CmpSerialNoFromKnownRack(0x7777, "x", out, sizeof(out)));
    _RackAddress address;
    EXPECT_EQ(nav.DetermineTargetAddress(&address, 12, -1), RACKNAV_INVALID_CHASSIS_INDEX);
    // A negative count makes even index 0 invalid.
    nav.rackInfo.chassisCount = -5;
    EXPECT_EQ(nav.DetermineTargetAddress(&address, 0, -1), RACKNAV_INVALID_CHASSIS_INDEX);
}

TEST(RackMessagesTest, ErrorCodeToString) {
    // Codes without a text of their own, such as 41 and -1, get the general sentence, while 40
    // still has its own.
    const std::pair<int, const char*> cases[] = {{0, ""},
                                                 {2, "Failure starting xrbriis dispatch"},
                                                 {19, "Translated data too long"},
                                                 {37, "Reason for failure is unknown"},
                                                 {40, "Test Canceled"},
                                                 {41, "Reason for failure is unknown"},
                                                 {-1, "Reason for failure is unknown"}};
    for (const auto& [code, message] : cases) {
        // Starts with old contents to show that the text is replaced, even by the empty message of
        // code 0.
        std::string text = "old";
        RackDevice::ErrorCodeToString(static_cast<RACKNAVcode>(code), text);
        EXPECT_EQ(text, message) << code;
    }
}

// ErrorString takes a function that returns a pointer to the code, not the code itself. The value
// is static so that the pointer stays valid after the return.
int* ValueOf40() {
    static int value = 40;
    return &value;
}
int* ValueOf41() {
    static int value = 41;
    return &value;
}

TEST(RackMessagesTest, ErrorString) {
    EXPECT_STREQ(CRackIpmb::ErrorString(&ValueOf40), "UNIT TEST: ERROR");
    EXPECT_STREQ(CRackIpmb::ErrorString(&ValueOf41), "Uknown Failure");
}

TEST(LibraryNameTest, GetLibName) {
    // The directory goes first, then one leading "lib", then everything from ".so" on, so
    // "liblib.so" gives "lib" and a path ending in a slash gives nothing. The 4000-character
    // directory shows that the length of the path is no limit.
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/lib/libvorlan.so", "vorlan"},
        {"vorlan", "vorlan"},
        {"libvorlan.so.8.2", "vorlan"},
        {"/opt/x/vorlan.so", "vorlan"},
        {"liblib.so", "lib"},
        {"/a/b/", ""},
        {std::string(4000, 'd') + "/libx.so", "x"}};
    for (const auto& [path, name] : cases)
        EXPECT_EQ(GetLibName(path.c_str()), name) << path.substr(0, 40);
}

// The stored form: rack record, own position, the whole cache byte by byte, last key type.
TEST_F(NavigatorTest, StateFileRoundTripKeepsTheCache) {
    AddChassis(0x0030, "PS1");
    // Each of these values differs from zero, so that a field left out of the stored form would
    // come back different.
    nav.myChassisAddress = 0x0010;
    nav.mySlot = 0x82;
    nav.lastKeyType = componentChassis;
    chassis_fru_cache& entry = nav.fruCache[11];
    entry.icmbAddress = 0x0030;
    entry.productId = 3;
    racktest::AddComponent(entry, 0x0E, 11, racktest::BoardArea({racktest::Text8("M")}),
                           racktest::ChassisArea({racktest::Text8("P")}));
    // A byte at the end of the field, apart from any text: it would be lost if the field were
    // stored as a string ending at the first NUL.
    entry.serialNumber[15] = 'Z';
    entry.chassisCount = 1;

    const std::string path = racktest::TempPath("navigator.state");
    {
        // The writer has a scope of its own, so it is closed and gone before the file is opened
        // for reading.
        optstream out(path);
        out.WriteReference(&nav);
        // The result of close is checked because buffered data may only be written, and fail, at
        // that point.
        ASSERT_TRUE(out.close());
    }
    iptstream in(path);
    ASSERT_TRUE(in.good()) << in.error();
    // Read as owned, so the new object belongs to this test, which deletes it below.
    Persistent* read = in.ReadReference(ReferenceKind::Owned);
    // The stream returns the common base type; the cast confirms that a navigator was created.
    CRackIpmb* copy = dynamic_cast<CRackIpmb*>(read);
    ASSERT_NE(copy, nullptr);
    // Compares the raw bytes of the whole record, unused chassis entries included, and not just
    // the one that was filled.
    EXPECT_EQ(std::memcmp(&copy->rackInfo, &nav.rackInfo, sizeof(rack)), 0);
    EXPECT_EQ(std::memcmp(copy->fruCache, nav.fruCache, sizeof(nav.fruCache)), 0);
    EXPECT_EQ(copy->myChassisAddress, 0x0010);
    EXPECT_EQ(copy->mySlot, 0x82);
    EXPECT_EQ(copy->lastKeyType, componentChassis);
    EXPECT_FALSE(copy->RackNav_IsDispatchStarted());  // the restart found no library
    // Nothing may be left over: a remainder would mean that reading and writing disagree on the
    // fields.
    EXPECT_EQ(in.Remaining(), 0u);
    delete copy;
    std::remove(path.c_str());
}

}  // namespace
