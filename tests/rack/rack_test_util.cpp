/*
 * Builds FRU areas byte by byte in the form the cache holds, and runs test bodies in forked
 * children. Encoded fields are joined to a header, closed and padded to the fixed cache size,
 * which AddComponent relies on when it copies them.
 */
#include "rack_test_util.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/simulator.h"

namespace racktest {

// The length has six bits, so text must stay below 64 characters. "ABC" becomes C3 41 42 43; a
// single character would give 0xC1, the end marker.
Bytes Text8(const std::string& text) {
    Bytes field(1 + text.size());
    field[0] = static_cast<uint8_t>(0xC0 | (text.size() & 0x3F));
    std::copy(text.begin(), text.end(), field.begin() + 1);
    return field;
}

namespace {
Bytes Area(Bytes header, const std::vector<Bytes>& fields) {
    Bytes area = std::move(header);
    for (const Bytes& field : fields)
        area.insert(area.end(), field.begin(), field.end());
    area.push_back(0xC1);
    // Leaves room for the checksum: 11 bytes grow to 15, and the length byte becomes 16 / 8 = 2.
    // It is set before summing because the checksum covers it.
    while ((area.size() + 1) % 8 != 0)
        area.push_back(0);
    area[1] = static_cast<uint8_t>((area.size() + 1) / 8);
    uint8_t sum = 0;
    for (uint8_t b : area)
        sum = static_cast<uint8_t>(sum + b);
    area.push_back(static_cast<uint8_t>(-sum));
    area.resize(kFruAreaSize, 0);
    return area;
}
}  // namespace

Bytes BoardArea(const std::vector<Bytes>& fields) {
    return Area({0x01, 0x00, 0x19, 0x10, 0x3C, 0x5A}, fields);
}

Bytes ChassisArea(const std::vector<Bytes>& fields) {
    return Area({0x01, 0x00, 0x17}, fields);
}

void AddComponent(chassis_fru_cache& entry, uint8_t i2c, uint8_t device, const Bytes& board,
                  const Bytes& chassis) {
    // The count is also the next free index, so the entry must have room left.
    component_fru& record = entry.components[entry.componentCount++];
    record.i2cAddress = i2c;
    record.deviceNumber = device;
    record.boardValid = 1;
    record.chassisValid = 1;
    std::memcpy(record.boardArea, board.data(), kFruAreaSize);
    std::memcpy(record.chassisArea, chassis.data(), kFruAreaSize);
}

void RunIsolated(const std::function<void()>& body) {
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        body();
        std::fflush(nullptr);
        // exit, not _exit: leak checking runs at exit.
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the isolated case failed (see its output above)";
}

void UseSimulator(const std::string& modelPath, const std::string& statsPath) {
    support::SimulatorSetup setup;
    setup.rack = modelPath;
    setup.stats = statsPath;
    support::UseSimulator(setup);
}

}  // namespace racktest
