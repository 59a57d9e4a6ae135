// Internal: the marker bytes of object references in the state file.
#pragma once

#include <cstdint>

namespace persist_format {
constexpr uint8_t kNull = 0;
constexpr uint8_t kNewObject = 1;
constexpr uint8_t kBackReference = 2;
}  // namespace persist_format
