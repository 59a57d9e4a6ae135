// Faults of the model, bus accounting, trace, the model refused at start, and the
// exported symbol table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "sim_support.h"
#include "support/simulator.h"

using namespace simtest;

namespace {

// The faults differ in how narrowly they select: one names a chassis and an instance, one only an
// operation, the others a device and, for two of them, an area. Each has a neighbour in the model
// that it must leave working.
const char* const kFaultyRack = R"(<rack name="Faulty">
  <server chassis="0x0010" slot="0x80"/>
  <chassis recordId="1" productId="2" icmb="0x0010">
    <vorna temperature="20"/>
    <managementProcessor device="1"/>
    <managementProcessor device="2"/>
    <component device="1">
      <chassisArea><partNumber>PN1 </partNumber></chassisArea>
      <boardArea><manufacturer>Mk</manufacturer></boardArea>
    </component>
  </chassis>
  <chassis recordId="2" productId="3" icmb="0x0030">
    <pimbo/>
    <supply position="1" status="3"/>
    <supply position="3" status="3"/>
  </chassis>
  <faults>
    <fault type="operation" operation="get_quon_health" chassis="0x0030" instance="3"/>
    <fault type="operation" operation="get_vorna_health"/>
    <fault type="unreadableArea" chassis="0x0010" device="1" area="board"/>
    <fault type="badChecksum" chassis="0x0010" device="1" area="chassis"/>
    <fault type="noManagementProcessor" chassis="0x0010" device="2"/>
  </faults>
</rack>)";

TEST(Faults, EachFaultHitsOnlyWhatItNames) {
    StartedClient client(kFaultyRack);
    ASSERT_EQ(client.start_result(), 0);
    uint8_t buffer[XRBIPMB_RECORD_BUFFER_SIZE] = {};
    _RackAddress power = BridgedRoute(0x0030, 0x20);
    // Instances 1 and 4 surround the faulty 3 on the same route, so a fault that ignored its
    // instance attribute would fail them as well.
    EXPECT_GE(get_quon_health(buffer, 3, &power, 1), 0);
    EXPECT_LT(get_quon_health(buffer, 3, &power, 3), 0);
    EXPECT_GE(get_quon_health(buffer, 3, &power, 4), 0);
    _RackAddress own = LocalRoute(0x20);
    // This fault names no chassis or instance, so a call on the local route is hit too.
    EXPECT_LT(get_vorna_health(buffer, 1, &own), 0);

    uint8_t area[XRBIPMB_FRU_BUFFER_SIZE] = {};
    // The unreadable board area has to fail through both ways of reading it, here and with
    // get_area below.
    EXPECT_NE(ipmb_get_data_ex('B', 0x0010, 1, 9, area, 0), 0);
    uint16_t path[3] = {0x20, 0, 0};
    uint8_t summary[3];
    EXPECT_NE(get_area(1, path, 0x0E, 2, 7, summary, area), 0);
    // A bad checksum doesn't make the read fail; the caller gets the data and has to notice the
    // damage itself.
    ASSERT_EQ(ipmb_get_data_ex('C', 0x0010, 1, 8, area, 0), 0);
    // The area starts at offset 12 and its second byte gives its length in units of 8 bytes. The
    // bytes of an intact FRU area add up to zero modulo 256.
    EXPECT_NE(ByteSum(area + 12, area[13] * 8u), 0) << "bad checksum";

    _RackAddress mp1 = LocalRoute(0xB0);
    _RackAddress mp2 = LocalRoute(0xB2);
    // The same request goes to both management processors, and only the one named by the fault
    // stays silent.
    EXPECT_GT(ipmb_xx_trans(buffer, 1, &mp1, 6, 1, 0, nullptr), 0);
    EXPECT_LT(ipmb_xx_trans(buffer, 1, &mp2, 6, 1, 0, nullptr), 0);
}

TEST(Faults, StartFailureAndBadModelsRefuseToStart) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string model;
        std::string message;  // expected on standard error after the file name
    } cases[] = {
        {"start failure",
         std::string(kFaultyRack)
             .replace(std::string(kFaultyRack).find("<faults>"), 8,
                      "<faults><fault type=\"startFailure\"/>"),
         "fault stops the dispatch client"},
        {"invalid model", "<rack name=\"x\">\n\n  <chasis/>\n</rack>",
         ":3: <chasis>: unknown element in <rack>"},
    };
    // In the invalid model the unknown element stands after the rack line and an empty line, hence
    // the 3 in its expected message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.Write("rack.xml", c.model);
        ScopedEnv rack("XRBIPMB_RACK", file.c_str());
        testing::internal::CaptureStderr();
        const int result = start_dispatch_client(RecordTermination);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(result, 0);
        EXPECT_NE(err.find(file), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        uint8_t buffer[XRBIPMB_RECORD_BUFFER_SIZE];
        // A refused start must leave no half-working client: operations still fail afterwards.
        EXPECT_LT(get_rack(buffer), 0);
    }
    ScopedEnv missing("XRBIPMB_RACK", "/nonexistent/rack.xml");
    testing::internal::CaptureStderr();
    EXPECT_NE(start_dispatch_client(RecordTermination), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/nonexistent/rack.xml"),
              std::string::npos);
}

TEST(Faults, BusDiesAfterNTransactions) {
    // The 8 is the length of "<faults>", which is replaced by itself plus the new fault. The
    // offset comes from a second copy of the same text, so it fits the first.
    const std::string model = std::string(kFaultyRack)
                                  .replace(std::string(kFaultyRack).find("<faults>"), 8,
                                           "<faults><fault type=\"busDies\" after=\"3\"/>");
    StartedClient client(model);
    ASSERT_EQ(client.start_result(), 0);
    uint8_t buffer[XRBIPMB_RECORD_BUFFER_SIZE];
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(get_rack(buffer), 0) << i;
    // With after="3" the first three transactions succeed and the fourth finds the bus dead.
    EXPECT_LT(get_rack(buffer), 0);
    // The death is reported exactly once, with the value 1. The stop that follows must not report
    // it again.
    EXPECT_EQ(TakeTerminations(), std::vector<int>{1});
    stop_dispatch_client();
    EXPECT_TRUE(TakeTerminations().empty()) << "the handler is told once";
    // A new start brings a fresh bus.
    ASSERT_EQ(start_dispatch_client(RecordTermination), 0);
    // The count of transactions starts over too; otherwise this call would already be past the
    // limit.
    EXPECT_GE(get_rack(buffer), 0);
}

TEST(BusAccounting, StatsCountOperationsMessagesAndBusTime) {
    TempDir dir;
    const std::string statsFile = dir.Path() + "/stats.txt";
    ScopedEnv stats("XRBIPMB_STATS", statsFile.c_str());
    // The cast gives both list elements the type const char*; a bare nullptr would leave the
    // loop's list without a common type.
    for (const char* kbps : {static_cast<const char*>(nullptr), "400"}) {
        SCOPED_TRACE(kbps ? kbps : "no speed");
        ScopedEnv speed("XRBIPMB_BUS_KBPS", kbps);
        const auto begin = std::chrono::steady_clock::now();
        {
            // The client lives in a block of its own so that it is gone, and the statistics
            // written, before they are read below.
            StartedClient client;
            ASSERT_EQ(client.start_result(), 0);
            uint8_t area[XRBIPMB_FRU_BUFFER_SIZE] = {};
            // A 96-byte board area: five 23-byte responses, each with its request.
            ASSERT_EQ(ipmb_get_data_ex('B', 0x0010, 1, 9, area, 0), 0);
            // Twelve units of 8 bytes confirm the 96 bytes on which the counts below are based.
            ASSERT_EQ(area[13], 12);
            uint8_t buffer[XRBIPMB_RECORD_BUFFER_SIZE];
            _RackAddress power = BridgedRoute(0x0030, 0x20);
            ASSERT_GE(get_quon_health(buffer, 3, &power, 1), 0);
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - begin)
                                 .count();
        const auto s = support::ReadSimulatorStats(statsFile);
        EXPECT_EQ(s.at("operations"), 2);
        EXPECT_EQ(s.at("op_ipmb_get_data_ex"), 1);
        // Area: 5 pairs, 10 messages; supply record (21 bytes) bridged: 1 pair on 2 buses.
        EXPECT_EQ(s.at("messages"), 10 + 4);
        // The area read costs 80 + 4 + 96 = 180 bytes. The supply record's 39 count twice because
        // they cross two buses, 78 in all, which makes 258.
        const long long bytes = 5 * 16 + 4 + 96 + 2 * (16 + 2 + 21);
        EXPECT_EQ(s.at("bus_bytes"), bytes);
        const long long rate = kbps ? 400 : 100;
        EXPECT_EQ(s.at("bus_kbps"), rate);
        // Each byte takes nine bit times, eight data bits and an acknowledge. 258 bytes are 2322
        // bits: 5805 microseconds at 400 kbit/s and 23220 at 100.
        EXPECT_EQ(s.at("bus_time_us"), bytes * 9 * 1000 / rate);
        // With no speed set the bus time is only computed, at a rate of 100; the simulator sleeps
        // only when a speed is given.
        EXPECT_EQ(s.at("bus_sleeps"), kbps ? 1 : 0);
        if (kbps) {
            // Only a lower bound is checked, as the measured time also includes starting and
            // stopping the client.
            EXPECT_GE(elapsed, s.at("bus_time_us"));
        }
    }
}

// The statistics file is replaced whole, and only a regular file or a new one: a FIFO at the
// path neither blocks the stop (nobody reads it) nor gets a line.
TEST(BusAccounting, StatsNeverOpenWhatIsNotARegularFile) {
    TempDir dir;
    const std::string fifo = dir.Path() + "/stats.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ScopedEnv stats("XRBIPMB_STATS", fifo.c_str());
    // The start and stop run in a child, so that a blocked stop ends the child through its alarm
    // and not the whole test run.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);  // a stop blocked on the FIFO ends here
        const bool started = start_dispatch_client(nullptr) == 0;
        _exit(started && stop_dispatch_client() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by the alarm has not exited normally, so it fails here just as a failed start
    // or stop does.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat entry;
    ASSERT_EQ(lstat(fifo.c_str(), &entry), 0);
    EXPECT_TRUE(S_ISFIFO(entry.st_mode));
}

TEST(BusAccounting, TraceWritesOneLinePerTransaction) {
    ScopedEnv trace("XRBIPMB_TRACE", "1");
    StartedClient client;
    ASSERT_EQ(client.start_result(), 0);
    uint8_t buffer[XRBIPMB_RECORD_BUFFER_SIZE];
    _RackAddress power = BridgedRoute(0x0030, 0x20);
    // Capturing begins after the start, so the text holds just what the two calls below write.
    testing::internal::CaptureStderr();
    get_quon_health(buffer, 3, &power, 2);
    get_quon_health(buffer, 3, &power, 9);
    const std::string err = testing::internal::GetCapturedStderr();
    // One request and its response make 4 messages because the bridged route crosses two buses.
    EXPECT_NE(err.find("get_quon_health 3:20.30.20 req=2 resp=21 msgs=4 result=0\n"),
              std::string::npos)
        << err;
    // A failed transaction is traced too, here for instance 9, which the rack doesn't have.
    EXPECT_NE(err.find("result=-1\n"), std::string::npos) << err;
}

TEST(SymbolTable, ExportsExactlyTheThirtyOperations) {
    // Lists the dynamic symbols the library itself defines; those it merely imports are left out.
    const std::string command = "nm -D --defined-only " VORLAN_BUILD_DIR "/lib/libxrbipmb.so";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        char address[64], kind[8], name[256];
        // The widths are one less than the buffers, leaving room for the terminating zero. Lines
        // without all three fields are skipped.
        if (std::sscanf(line, "%63s %7s %255s", address, kind, name) == 3)
            names.insert(name);
    }
    // The status is that of nm, so a missing library fails here and not as a puzzling empty set
    // below.
    ASSERT_EQ(pclose(pipe), 0);
    // The operations a function table binds, against what the built library exports.
#define XRBIPMB_NAME(name) #name,
    const std::set<std::string> expected = {XRBIPMB_OPERATIONS(XRBIPMB_NAME, XRBIPMB_NO_SLOT)};
#undef XRBIPMB_NAME
    // Guards the macro list itself: an operation removed from both the list and the library would
    // still pass the comparison of the two sets.
    EXPECT_EQ(expected.size(), 30u);
    EXPECT_EQ(names, expected);
}

}  // namespace
