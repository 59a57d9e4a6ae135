/*
 * Runs a dispatch client against a chosen rack model and takes its raw answers apart for the
 * tests. A StartedClient points XRBIPMB_RACK at a model file, or unsets it, before starting the
 * client, and stops the client before the old environment returns. Terminations reported by the
 * client collect in one mutex-guarded list shared by the whole process until a test takes them.
 * The remaining helpers build routes and decode bytes; AreaFields yields fields in the form
 * DecodeField expects.
 */
#include "sim_support.h"

#include <cstdio>
#include <mutex>

namespace simtest {

namespace {

std::mutex terminationsMutex;
std::vector<int> terminations;

}  // namespace

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied, as setenv may invalidate this pointer; had_ keeps unset apart from
    // set but empty.
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_)
        old_ = old;
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (had_) {
        setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

void RecordTermination(int reason) {
    std::lock_guard<std::mutex> lock(terminationsMutex);
    terminations.push_back(reason);
}

std::vector<int> TakeTerminations() {
    std::lock_guard<std::mutex> lock(terminationsMutex);
    std::vector<int> taken;
    taken.swap(terminations);
    return taken;
}

// The variable must be set before the start, so startResult_ has to be declared after rack_, and
// rack_ after dir_.
StartedClient::StartedClient(const std::string& model)
    : rack_("XRBIPMB_RACK", model.empty() ? nullptr : dir_.Write("model.xml", model).c_str()),
      startResult_(start_dispatch_client(RecordTermination)) {}

StartedClient::~StartedClient() {
    stop_dispatch_client();
    // Drained after the stop, so its termination does not leak into the next test.
    TakeTerminations();
}

_RackAddress LocalRoute(uint16_t target) {
    _RackAddress a = {};
    a.path[0] = target;
    a.hopCount = 1;
    return a;
}

_RackAddress BridgedRoute(uint16_t chassis, uint16_t target) {
    _RackAddress a = {};
    a.path[0] = 0x20;
    a.path[1] = chassis;
    a.path[2] = target;
    a.hopCount = 3;
    return a;
}

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::string DecodeField(const uint8_t* field) {
    const unsigned type = field[0] >> 6;
    const size_t length = field[0] & 0x3F;
    const uint8_t* data = field + 1;
    std::string text;
    if (type == 3) {
        text.assign(reinterpret_cast<const char*>(data), length);
    } else if (type == 2) {
        // 6-bit ASCII: character k is bits 6k..6k+5 of the data, least significant first.
        for (size_t k = 0; k < length * 8 / 6; ++k) {
            unsigned code = 0;
            for (unsigned b = 0; b < 6; ++b) {
                // Characters straddle bytes: character 1 takes bits 6 and 7 of byte 0, then bits 0
                // to 3 of byte 1.
                const size_t bit = k * 6 + b;
                code |= ((data[bit / 8] >> (bit % 8)) & 1u) << b;
            }
            text.push_back(static_cast<char>(code + 0x20));
        }
    } else if (type == 1) {
        static const char kDigits[] = "0123456789 -.";
        for (size_t i = 0; i < length * 2; ++i) {
            // The high nibble comes first; codes 13 to 15 have no character and are dropped.
            const unsigned nibble = i % 2 == 0 ? data[i / 2] >> 4 : data[i / 2] & 0xF;
            if (nibble < 13)
                text.push_back(kDigits[nibble]);
        }
    } else {
        char hex[3];
        for (size_t i = 0; i < length; ++i) {
            std::snprintf(hex, sizeof(hex), "%02x", data[i]);
            text += hex;
        }
    }
    return text;
}

std::vector<std::vector<uint8_t>> AreaFields(const uint8_t* area, size_t length, size_t fixed) {
    std::vector<std::vector<uint8_t>> fields;
    size_t pos = fixed;
    // 0xC1 ends the list, although it would also read as a one-byte 8-bit field. A field running
    // past `length` is dropped.
    while (pos < length && area[pos] != 0xC1) {
        const size_t size = 1 + (area[pos] & 0x3F);
        if (pos + size > length)
            break;
        fields.emplace_back(area + pos, area + pos + size);
        pos += size;
    }
    return fields;
}

uint8_t ByteSum(const uint8_t* data, size_t length) {
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += data[i];
    return static_cast<uint8_t>(sum);
}

}  // namespace simtest
