// The one way an exported operation meets C callers: nothing thrown inside crosses the
// boundary into the host's process. Any exception (an allocation failure, a thread that
// cannot be started) becomes the operation's failure result.
#pragma once

#include <utility>

namespace xrbipmb {

constexpr int kOperationFailed = -1;

template <typename Body>
int AtCBoundary(Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return kOperationFailed;
    }
}

}  // namespace xrbipmb
