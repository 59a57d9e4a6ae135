// Little-endian writes into a caller's buffer of known capacity; a write that would not
// fit is refused and remembered, so a record is either complete or reported as failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/little_endian.h"

namespace xrbipmb {

class ByteWriter {
  public:
    ByteWriter(void* buffer, size_t capacity)
        : bytes_(static_cast<uint8_t*>(buffer)), capacity_(capacity) {}

    void Put8(size_t offset, uint32_t value) { PutLe(offset, value, 1); }
    void Put16(size_t offset, uint32_t value) { PutLe(offset, value, 2); }
    void Put32(size_t offset, uint32_t value) { PutLe(offset, value, 4); }
    void PutBytes(size_t offset, const void* data, size_t length) {
        if (!Fits(offset, length))
            return;
        std::memcpy(bytes_ + offset, data, length);
    }
    bool ok() const { return ok_; }

  private:
    bool Fits(size_t offset, size_t length) {
        if (bytes_ == nullptr || offset > capacity_ || length > capacity_ - offset)
            ok_ = false;
        return ok_;
    }
    void PutLe(size_t offset, uint32_t value, size_t width) {
        if (!Fits(offset, width))
            return;
        base::StoreLe(bytes_ + offset, value, width);
    }

    uint8_t* bytes_;
    size_t capacity_;
    bool ok_ = true;
};

}  // namespace xrbipmb
