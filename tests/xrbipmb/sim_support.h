// Helpers for the simulator's tests: scratch folders, environment, a started client,
// and an FRU field decoder written independently of the library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "xrbipmb/xrbipmb.h"

namespace simtest {

using support::ReadText;
using support::TempDir;

// Sets (or, with nullptr, clears) an environment variable for the scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();

  private:
    std::string name_;
    bool had_;
    std::string old_;
};

// Termination reasons seen by the handler handed to start_dispatch_client.
std::vector<int> TakeTerminations();
void RecordTermination(int reason);

// Starts the client on `model` (XML text; empty = built-in rack), stops it at the end.
class StartedClient {
  public:
    explicit StartedClient(const std::string& model = "");
    ~StartedClient();
    int start_result() const { return startResult_; }
    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_;
    ScopedEnv rack_;
    int startResult_;
};

_RackAddress LocalRoute(uint16_t target);
_RackAddress BridgedRoute(uint16_t chassis, uint16_t target);

uint16_t Le16(const uint8_t* p);

// Decodes one FRU field (type/length byte first) as text: 8-bit as is, 6-bit ASCII,
// BCD plus, binary as hex.
std::string DecodeField(const uint8_t* field);

// The fields of an info area after its `fixed` leading bytes, up to the end marker.
std::vector<std::vector<uint8_t>> AreaFields(const uint8_t* area, size_t length, size_t fixed);

uint8_t ByteSum(const uint8_t* data, size_t length);

}  // namespace simtest
