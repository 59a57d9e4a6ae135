// Layouts of the answers of the built-in rack, read through the C interface.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "sim_support.h"

using namespace simtest;

namespace {

// `offset` counts from the pointer handed to ExpectBytes, which is often already past a record's
// leading bytes.
struct ByteCase {
    size_t offset;
    unsigned width;  // 1 or 2 (little-endian)
    unsigned expected;
};

// Fields are read byte by byte, so 16-bit values at odd offsets need no alignment. Any width other
// than 1 is read as two bytes.
void ExpectBytes(const uint8_t* record, std::initializer_list<ByteCase> cases) {
    for (const ByteCase& c : cases) {
        const unsigned actual = c.width == 1 ? record[c.offset] : Le16(record + c.offset);
        EXPECT_EQ(actual, c.expected) << "offset " << c.offset;
    }
}

// The client member is constructed before SetUp and destroyed after TearDown, so it is running for
// the whole test body. Each test gets a new fixture and with it a new start.
class DefaultRack : public ::testing::Test {
  protected:
    StartedClient client;
    uint8_t buffer[XRBIPMB_RECORD_BUFFER_SIZE + 16] = {};
    void SetUp() override {
        // A failed start is fatal here, which makes the framework skip the test body.
        ASSERT_EQ(client.start_result(), 0);
        std::memset(buffer, 0, sizeof(buffer));
        // Bytes past the 4096 a caller owns must stay untouched.
        std::memset(buffer + XRBIPMB_RECORD_BUFFER_SIZE, 0xEE, 16);
    }
    void TearDown() override {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(buffer[XRBIPMB_RECORD_BUFFER_SIZE + i], 0xEE);
    }
};

// The record is 16 leading bytes plus room for twelve 32-byte entries: 16 + 12 x 32 = 400. SetUp
// zeroed the buffer, so a nonzero byte 400 would mean the answer ran over its size.
TEST_F(DefaultRack, RackRecordHasTheChassisEntries) {
    ASSERT_GE(ipmb_get_data(XRBIPMB_KIND_RACK, 0, 0, 1, buffer), 0);
    const rack* r = reinterpret_cast<const rack*>(buffer);
    ASSERT_EQ(r->chassisCount, 3);
    EXPECT_EQ(buffer[400], 0) << "the rack record is 400 bytes";
    const uint8_t* e0 = buffer + 16;
    const uint8_t* e1 = buffer + 16 + 32;
    ExpectBytes(e0, {{0, 2, 1}, {5, 2, 2}, {7, 2, 0x0010}, {29, 1, 2}, {30, 1, 0x10}, {31, 1, 1}});
    ExpectBytes(e1, {{0, 2, 2}, {5, 2, 7}, {7, 2, 0x0012}, {29, 1, 2}, {30, 1, 0x08}, {31, 1, 2}});
    ExpectBytes(buffer + 16 + 64, {{5, 2, 3}, {7, 2, 0x0030}});
    // The serial text ends within the 13 bytes before the firmware bytes.
    EXPECT_STREQ(reinterpret_cast<const char*>(e0 + 16), "KB4102X7Q");
    // Twelve characters, trailing spaces included, plus the terminator fill bytes 16 to 28
    // exactly; the firmware bytes start at 29.
    EXPECT_STREQ(reinterpret_cast<const char*>(e1 + 16), "KB7-2210-A  ");

    // The dedicated call has to give the same 400 bytes as the generic one with the rack kind.
    uint8_t again[XRBIPMB_RECORD_BUFFER_SIZE] = {};
    ASSERT_GE(get_rack(again), 0);
    EXPECT_EQ(std::memcmp(again, buffer, 400), 0);
}

// The name starts at byte 12 of a 112-byte record, which leaves 100 bytes for text and terminator.
// The last three calls each break one argument: an unknown chassis, an unknown area and an unknown
// kind.
TEST_F(DefaultRack, NameRecords) {
    ASSERT_GE(ipmb_get_data(XRBIPMB_KIND_SRAM, 0x0012, XRBIPMB_SRAM_RACK_NAME, 11, buffer), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer + 12), "Lab Rack 07");
    ASSERT_GE(ipmb_get_data(XRBIPMB_KIND_SRAM, 0x0030, XRBIPMB_SRAM_CHASSIS_NAME, 11, buffer), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer + 12), "Power Supply Enclosure");
    EXPECT_EQ(buffer[112], 0) << "a name record is 112 bytes";
    EXPECT_LT(ipmb_get_data(XRBIPMB_KIND_SRAM, 0x0077, XRBIPMB_SRAM_CHASSIS_NAME, 11, buffer), 0);
    EXPECT_LT(ipmb_get_data(XRBIPMB_KIND_SRAM, 0x0010, 9, 11, buffer), 0);
    EXPECT_LT(ipmb_get_data(0x45, 0, 0, 1, buffer), 0);
}

TEST_F(DefaultRack, HealthRecordFieldsStartAtByte12) {
    // The number passed beside a route is its hop count: 1 for a local route, 3 for a bridged one.
    _RackAddress own = LocalRoute(0x20);
    ASSERT_GE(get_vorna_health(buffer, 1, &own), 0);
    ExpectBytes(buffer + 12, {{0, 1, 27},
                              {1, 1, 48},
                              {2, 1, 47},
                              {3, 1, 0xFF},
                              {4, 1, 0xFE},
                              {5, 1, 3},
                              {6, 1, 1},
                              {7, 1, 1}});

    _RackAddress power = BridgedRoute(0x0030, 0x20);
    // Only the caller's 4096 bytes are cleared, because the guard bytes behind them must keep 0xEE
    // for TearDown.
    std::memset(buffer, 0, XRBIPMB_RECORD_BUFFER_SIZE);
    ASSERT_GE(get_pimbo_health(buffer, 3, &power), 0);
    ExpectBytes(buffer + 12, {{0, 1, 31}, {1, 1, 30}, {2, 1, 33}, {3, 1, 3}, {4, 2, 0}});

    // Supply 3: Fail + PSON; currents are byte + 256 x (16-bit value).
    std::memset(buffer, 0, XRBIPMB_RECORD_BUFFER_SIZE);
    ASSERT_GE(get_quon_health(buffer, 3, &power, 3), 0);
    // Each current takes three bytes, low byte first. The one at offset 4 reads 0x00 + 256 x 0x0F
    // = 3840, the one at offset 7 reads 0x20 + 256 x 0 = 32.
    ExpectBytes(buffer + 12, {{0, 1, 0x13},
                              {4, 1, 0x00},
                              {5, 2, 0x0F},
                              {7, 1, 0x20},
                              {8, 2, 0},
                              {10, 2, 0},
                              {12, 1, 41},
                              {13, 1, 60},
                              {14, 1, 70},
                              {15, 1, 52},
                              {18, 1, 0x05},
                              {19, 1, 1},
                              {20, 1, 0x10}});
    std::memset(buffer, 0, XRBIPMB_RECORD_BUFFER_SIZE);
    ASSERT_GE(get_quon_health(buffer, 3, &power, 1), 0);
    // The current at offset 1 needs both parts: 0x90 + 256 x 1 = 400.
    ExpectBytes(buffer + 12, {{1, 1, 0x90}, {2, 2, 0x01}, {10, 2, 230}, {18, 1, 0x03}});

    // An empty position answers with control register 0.
    std::memset(buffer, 0xAA, XRBIPMB_RECORD_BUFFER_SIZE);
    ASSERT_GE(get_quon_health(buffer, 3, &power, 4), 0);
    EXPECT_EQ(buffer[12], 0);

    std::memset(buffer, 0, XRBIPMB_RECORD_BUFFER_SIZE);
    ASSERT_GE(get_switch_health(buffer, 1, &own, 1), 0);
    ExpectBytes(buffer + 12, {{0, 1, 1}, {1, 2, 0x0009}});
    ASSERT_GE(get_switch_health(buffer, 1, &own, 2), 0);
    ExpectBytes(buffer + 12, {{0, 1, 2}, {1, 2, 0x0A09}});
}

TEST_F(DefaultRack, ChassisRecordListsBladePositions) {
    _RackAddress own = LocalRoute(0x20);
    ASSERT_GE(get_chassis(buffer, 1, &own), 0);
    ASSERT_EQ(buffer[12] | buffer[13] << 8, 8);
    // Indexed by slot minus one, with 0 for an empty slot. Entries are 5 bytes from byte 16 on,
    // the product in their last two: slot 3 starts at 26 and has its product at 29.
    const unsigned products[8] = {0x0320, 0x0320, 0x0411, 0, 0x0411, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        const uint8_t* entry = buffer + 16 + 5 * i;
        EXPECT_EQ(Le16(entry + 3), products[i]) << "slot " << i + 1;
        EXPECT_EQ(entry[0], products[i] ? 11 : 0) << "slot " << i + 1;
    }
    _RackAddress power = BridgedRoute(0x0030, 0x20);
    ASSERT_GE(get_chassis(buffer, 3, &power), 0);
    // The buffer still holds the 8 from the previous answer, so reading 0 shows that the count was
    // overwritten.
    EXPECT_EQ(buffer[12], 0);
}

TEST_F(DefaultRack, WhoAmIAndManagementProcessorIdentity) {
    uint16_t chassis = 0;
    uint8_t slot = 0;
    ASSERT_GE(whoami(&chassis, &slot), 0);
    EXPECT_EQ(chassis, 0x0010);
    // Bits 1 to 3 of the slot address hold the device number less one: 0x80 gives 1, 0x82 gives 2.
    const int device = ((slot >> 1) & 7) + 1;
    EXPECT_EQ(device, 1);

    // Management processors sit at even addresses from 0xB0: device 1 is at 0xAE + 2 = 0xB0.
    _RackAddress mp = LocalRoute(static_cast<uint16_t>(0xAE + 2 * device));
    // The result is the length of the reply. Byte 6 is the completion code and 11 data bytes
    // follow it, 18 in all.
    const int n = ipmb_xx_trans(buffer, 1, &mp, 6, 1, 0, nullptr);
    ASSERT_EQ(n, 18);
    ExpectBytes(buffer, {{6, 1, 0x00},
                         {7, 1, 33},
                         {8, 1, 1},
                         {9, 1, 1},
                         {10, 1, 0x74},
                         {11, 1, 0x51},
                         {12, 1, 0xBF},
                         {13, 2, 11},
                         {15, 1, 0},
                         {16, 2, 0x2001}});

    // Another command is answered with "invalid command"; an empty address not at all.
    ASSERT_EQ(ipmb_xx_trans(buffer, 1, &mp, 6, 0x38, 0, nullptr), 7);
    // A refusal by the device is still a reply, with a positive length and the code in byte 6; a
    // negative result means that no reply came.
    EXPECT_EQ(buffer[6], 0xC1);
    _RackAddress none = LocalRoute(0xB0 + 2 * 5);
    EXPECT_LT(ipmb_xx_trans(buffer, 1, &none, 6, 1, 0, nullptr), 0);
    uint8_t request[26] = {};
    EXPECT_LT(ipmb_xx_trans(buffer, 1, &mp, 6, 1, sizeof(request), request), 0)
        << "more request data than one IPMB message carries";
}

struct RouteCase {
    const char* what;
    uint16_t hops;
    uint16_t path[3];
    bool ok;
};

// The accepted routes either stop at controller 0x20 or go through it to a chassis and on to the
// 0x20 there, so hop counts of 1 and 3 work and 2 does not.
TEST_F(DefaultRack, RoutesReachWhatTheyName) {
    const RouteCase cases[] = {
        {"local controller", 1, {0x20, 0, 0}, true},
        {"own chassis bridged", 3, {0x20, 0x10, 0x20}, true},
        {"other blade enclosure", 3, {0x20, 0x12, 0x20}, true},
        {"power enclosure has no blade controller", 3, {0x20, 0x30, 0x20}, false},
        {"unknown chassis", 3, {0x20, 0x44, 0x20}, false},
        {"two hops", 2, {0x20, 0x12, 0}, false},
        {"bridge not through a controller", 3, {0x22, 0x12, 0x20}, false},
        {"device instead of controller", 1, {0xB0, 0, 0}, false},
    };
    // The hop count goes in twice, in the route and as an argument, and both always agree here.
    for (const RouteCase& c : cases) {
        _RackAddress a = {};
        std::memcpy(a.path, c.path, sizeof(a.path));
        a.hopCount = c.hops;
        EXPECT_EQ(get_vorna_health(buffer, c.hops, &a) >= 0, c.ok) << c.what;
    }
    _RackAddress own = LocalRoute(0x20);
    _RackAddress power = BridgedRoute(0x0030, 0x20);
    _RackAddress other = BridgedRoute(0x0012, 0x20);
    // Supply positions run from 1 to 6, so 0 and 7 are the nearest values outside.
    EXPECT_LT(get_quon_health(buffer, 3, &power, 0), 0);
    EXPECT_LT(get_quon_health(buffer, 3, &power, 7), 0);
    EXPECT_LT(get_quon_health(buffer, 1, &own, 1), 0) << "a blade enclosure has no supplies";
    // Unlike an empty supply position, which answers with a zero register, an empty switch
    // position makes the call fail.
    EXPECT_LT(get_switch_health(buffer, 3, &other, 2), 0) << "empty switch position";
    EXPECT_LT(get_switch_health(buffer, 3, &other, 3), 0);
    EXPECT_LT(get_pimbo_health(buffer, 1, &own), 0);
    EXPECT_LT(get_vorna_health(buffer, 1, nullptr), 0);
    // Three outcomes: 1 for a blade enclosure, 0 for another known chassis, negative for an
    // unknown address. Testing the result as a plain boolean would take an error for yes.
    EXPECT_EQ(is_server_enclosure(0x0012), 1);
    EXPECT_EQ(is_server_enclosure(0x0030), 0);
    EXPECT_LT(is_server_enclosure(0x0099), 0);
}

TEST(ClientLifecycle, OperationsNeedAStartedClient) {
    uint8_t buffer[XRBIPMB_RECORD_BUFFER_SIZE] = {};
    EXPECT_LT(get_rack(buffer), 0);
    {
        StartedClient client;
        ASSERT_EQ(client.start_result(), 0);
        EXPECT_EQ(start_dispatch_client(RecordTermination), 0) << "a second start";
        EXPECT_GE(get_rack(buffer), 0);
        EXPECT_EQ(ipmb_change_cfg(5000, 3), 0);
        stop_dispatch_client();
        // Two starts and one stop report a single termination with reason 0. The list has to be
        // read inside this block, because the client's destructor stops again and empties it.
        EXPECT_EQ(TakeTerminations(), std::vector<int>{0});
        EXPECT_LT(get_rack(buffer), 0);
    }
    // set_cached_fru is a library setting: it answers the previous mode.
    const int initial = set_cached_fru(0);
    EXPECT_EQ(initial, 2);
    // Puts the first mode back for later tests and shows that the call answers the 0 set just
    // before.
    EXPECT_EQ(set_cached_fru(initial), 0);
}

}  // namespace

// Declared by hand with C linkage, since the definition is compiled as C and its symbol has no C++
// name mangling.
extern "C" size_t xrbipmb_c_layout(int which);

TEST(PublicHeader, CAndCppAgreeOnTheRecords) {
    // The order must follow the case numbers in xrbipmb_c_layout. A new entry needs a case there
    // and a higher loop bound below.
    const size_t cpp[] = {sizeof(rack),
                          sizeof(chassis_entry),
                          offsetof(chassis_entry, fwMajor),
                          sizeof(sram_info),
                          sizeof(_RackAddress),
                          offsetof(_FunctionArgs, address),
                          offsetof(_RequestArgs, address)};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(xrbipmb_c_layout(i), cpp[i]) << i;
    // Fixed numbers as well, because a change to the header would shift both compilers' results
    // together and still compare equal.
    EXPECT_EQ(xrbipmb_c_layout(0), 400u);
    EXPECT_EQ(xrbipmb_c_layout(2), 29u);
}
