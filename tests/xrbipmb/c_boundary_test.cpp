// The exported operations' catch-all: whatever a body throws ends as a failure result,
// never as an exception in the host's process.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <system_error>

#include "c_boundary.h"

using xrbipmb::AtCBoundary;

TEST(CBoundary, AnyExceptionBecomesAFailureAndResultsPassThrough) {
    EXPECT_EQ(AtCBoundary([] { return 18; }), 18);
    EXPECT_EQ(AtCBoundary([]() -> int { throw std::bad_alloc(); }), -1);
    EXPECT_EQ(AtCBoundary([]() -> int {
                  throw std::system_error(
                      std::make_error_code(std::errc::resource_unavailable_try_again));
              }),
              -1);
    EXPECT_EQ(AtCBoundary([]() -> int { throw 7; }), -1);
}
