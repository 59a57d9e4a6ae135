// Several host threads calling at once: the dispatch client carries one transaction at
// a time and every caller gets its own answer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "sim_support.h"

using namespace simtest;

namespace {

// Eight threads share one client and mix three kinds of call; each checks its own answers and only
// counts mismatches, which the main thread asserts on after joining them all.
TEST(DispatchThreads, ConcurrentCallersGetTheirOwnAnswers) {
    StartedClient client;
    ASSERT_EQ(client.start_result(), 0);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k) {
        threads.emplace_back([k, &wrong] {
            std::vector<uint8_t> buffer(XRBIPMB_RECORD_BUFFER_SIZE);
            _RackAddress power = BridgedRoute(0x0030, 0x20);
            for (int i = 0; i < 50; ++i) {
                // Supplies run from 1 to 6: thread 7 at i = 5 asks for 1 + 12 % 6 = 1.
                // Neighbouring threads ask for different supplies at the same i, so a swapped
                // answer can show up in buffer[3].
                const uint8_t supply = static_cast<uint8_t>(1 + (k + i) % 6);
                // Zero is never a requested supply, so a call that leaves the buffer untouched
                // also counts as wrong.
                std::fill(buffer.begin(), buffer.end(), 0);
                if (get_quon_health(buffer.data(), 3, &power, supply) < 0 || buffer[3] != supply) {
                    ++wrong;
                }
                uint8_t area[XRBIPMB_FRU_BUFFER_SIZE] = {};
                if (ipmb_get_data_ex('B', 0x0012, 4, 9, area, 0) != 0 || area[4] != 4)
                    ++wrong;
                uint16_t path[3] = {0x20, 0x0030, 0x20};
                // 0xC4 is a type/length byte: top bits 11 for 8-bit text, low six bits 4 for the
                // length. The threads pass Thr0 to Thr7 with otherwise equal arguments.
                uint8_t field[] = {0xC4, 'T', 'h', 'r', static_cast<uint8_t>('0' + k)};
                uint8_t summary[3];
                if (mod_area(3, path, 0x0E, 2, 7, summary, nullptr, 2, field) != 0)
                    ++wrong;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(DispatchThreads, StopWhileCallersWaitFailsThemCleanly) {
    TempDir dir;
    const std::string model = ReadText(VORLAN_SOURCE_DIR "/examples/racks/default.xml");
    for (int round = 0; round < 3; ++round) {
        StartedClient client(model);
        ASSERT_EQ(client.start_result(), 0);
        std::atomic<bool> go{true};
        std::vector<std::thread> threads;
        for (int k = 0; k < 4; ++k) {
            threads.emplace_back([&go] {
                uint8_t buffer[XRBIPMB_RECORD_BUFFER_SIZE];
                while (go && get_rack(buffer) >= 0) {
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Stopping before clearing go keeps the callers requesting during the stop. Each leaves on
        // a negative result or at its next look at go; a call that never returned would hang the
        // join.
        stop_dispatch_client();
        go = false;
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(TakeTerminations(), std::vector<int>{0});
    }
}

}  // namespace
