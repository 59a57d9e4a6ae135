// Running code under an address-space limit, so a test of input that could exhaust memory
// cannot take the machine down when the code regresses: the code runs in a child process
// whose address space may grow by a given amount, and the test looks at how it ended.
#pragma once

#include <cstddef>
#include <functional>

namespace support {

// The sanitizers reserve terabytes of shadow address space, so a limit cannot be set there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kAddressSpaceLimitsWork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kAddressSpaceLimitsWork = false;
#else
inline constexpr bool kAddressSpaceLimitsWork = true;
#endif
#else
inline constexpr bool kAddressSpaceLimitsWork = true;
#endif

// The address space this process uses now, in bytes (0 when it cannot be read).
size_t AddressSpaceInUse();

// Runs `body` in a forked child whose address space may grow by at most `growth` bytes
// beyond what it uses at the fork, and which is ended by SIGALRM after 30 seconds. 0 when
// the body returned true; 1 when it returned false; 2 when it threw (std::bad_alloc
// included); 128 + the signal that ended it. Only for single-threaded callers: the child
// has no other threads.
int RunInBoundedChild(size_t growth, const std::function<bool()>& body);

}  // namespace support
