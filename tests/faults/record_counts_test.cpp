// Counts read from untrusted records (the rack record from the access library, the FRU cache
// from the state file) are clamped to the tables that hold them. The records are packed, so
// the counts sit at odd addresses here on purpose: reading them must not bind a reference
// to a misaligned field (found by the fuzzers under clang's UndefinedBehaviorSanitizer).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "rack/rack_limits.h"

namespace {

// A record placed one byte past an aligned address.
template <typename Record>
struct Misaligned {
    Misaligned() : storage(new unsigned char[sizeof(Record) + 1]()) {}
    Record& get() { return *reinterpret_cast<Record*>(storage.get() + 1); }
    std::unique_ptr<unsigned char[]> storage;
};

TEST(RecordCountsTest, CountsAreClampedToTheirTables) {
    const struct {
        int32_t stored;
        int chassis, components;
    } cases[] = {{-1, 0, 0},   {0, 0, 0},    {7, 7, 7},         {12, 12, 12},   {13, 12, 13},
                 {14, 12, 14}, {15, 12, 14}, {INT_MAX, 12, 14}, {INT_MIN, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Misaligned<rack> rackRecord;
        std::memcpy(&rackRecord.get().chassisCount, &c.stored, sizeof c.stored);
        EXPECT_EQ(ChassisCountOf(rackRecord.get()), c.chassis);
        Misaligned<chassis_fru_cache> cacheEntry;
        std::memcpy(&cacheEntry.get().componentCount, &c.stored, sizeof c.stored);
        EXPECT_EQ(ComponentCountOf(cacheEntry.get()), c.components);
    }
}

}  // namespace
