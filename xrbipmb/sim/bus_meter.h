// What one transaction costs on the bus. IPMB is I2C at 100 kbit/s, 9 clocks a byte;
// a message carries at most 32 bytes: 7 framing bytes and 25 data bytes in a request,
// 9 framing bytes (framing, completion code, count) and 23 data bytes in a response.
// A bridged (three-hop) transaction crosses the rack bus and the chassis bus, so each
// of its messages is carried twice.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xrbipmb {

constexpr size_t kMaxMessage = 32;
constexpr size_t kRequestFraming = 7;
constexpr size_t kResponseFraming = 9;
constexpr size_t kRequestData = kMaxMessage - kRequestFraming;    // 25
constexpr size_t kResponseData = kMaxMessage - kResponseFraming;  // 23
constexpr int kNominalKbps = 100;

struct BusCost {
    uint64_t messages = 0;
    uint64_t bytes = 0;
};

class BusMeter {
  public:
    void set_bridged(bool bridged) { bridged_ = bridged; }

    // Request/response pairs that move `requestData` bytes out and `responseData` back.
    void Exchange(size_t requestData, size_t responseData);
    // A request that nothing answers.
    void Unanswered(size_t requestData);

    const BusCost& cost() const { return cost_; }
    size_t request_bytes() const { return requestData_; }
    size_t response_bytes() const { return responseData_; }

  private:
    bool bridged_ = false;
    BusCost cost_;
    size_t requestData_ = 0;
    size_t responseData_ = 0;
};

// Microseconds that `bytes` take at `kbps` kbit/s, 9 clocks a byte.
inline uint64_t BusMicros(uint64_t bytes, int kbps) {
    return kbps > 0 ? bytes * 9 * 1000 / static_cast<uint64_t>(kbps) : 0;
}

}  // namespace xrbipmb
