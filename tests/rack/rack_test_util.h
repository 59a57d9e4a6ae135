// Helpers of the rack tests: cached FRU areas built field by field, simulator rack models
// written to temporary files, the simulator's statistics, and isolated child processes
// for cases that change process-wide state (environment, the access library's client).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rack/fru_cache.h"
#include "support/files.h"

namespace racktest {

using Bytes = std::vector<uint8_t>;

// An 8-bit text field (type 3): type/length byte, then the text.
Bytes Text8(const std::string& text);

// A 128-byte cached board area: format and length bytes, language, 3 bytes of time, the
// fields, the end marker, zero padding to a multiple of 8 and the checksum.
Bytes BoardArea(const std::vector<Bytes>& fields);
// A 128-byte cached chassis area: format, length, chassis type, then the fields.
Bytes ChassisArea(const std::vector<Bytes>& fields);
// Stores both areas as component j of a cache entry and counts it.
void AddComponent(chassis_fru_cache& entry, uint8_t i2c, uint8_t device, const Bytes& board,
                  const Bytes& chassis);

// Runs body in a forked child and expects it to pass; the child's failures are printed
// by GoogleTest there and turn into a non-zero exit status here.
void RunIsolated(const std::function<void()>& body);

using support::BuildPath;
using support::SourcePath;
using support::TempPath;
using support::WriteText;

// Points the component at the simulator (and at a model file when given).
void UseSimulator(const std::string& modelPath = "", const std::string& statsPath = "");

}  // namespace racktest
