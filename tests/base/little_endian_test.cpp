// Little-endian integers, as the state file and the access library's records lay them out.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/little_endian.h"

namespace {

TEST(LittleEndian, LeastSignificantByteFirstAndOnlyTheWidthTouched) {
    const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12, 0xFF};
    EXPECT_EQ(base::LoadLe16(bytes), 0x5678u);
    EXPECT_EQ(base::LoadLe24(bytes), 0x345678u);
    EXPECT_EQ(base::LoadLe32(bytes), 0x12345678u);
    EXPECT_EQ(base::LoadLe32(bytes + 1), 0xFF123456u);  // the top bit stays unsigned

    uint8_t out[5] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    base::StoreLe(out, 0x12345678u, 3);
    EXPECT_EQ(out[0], 0x78);
    EXPECT_EQ(out[2], 0x34);
    EXPECT_EQ(out[3], 0xAA);  // past the width: untouched
    base::StoreLe32(out + 1, 0xDEADBEEFu);
    EXPECT_EQ(base::LoadLe32(out + 1), 0xDEADBEEFu);
    EXPECT_EQ(out[0], 0x78);
}

}  // namespace
