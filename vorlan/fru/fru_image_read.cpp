#include "fru/fru_image_read.h"

#include <cstring>

#include "vex/vex.h"

namespace fru {

namespace {

constexpr uint8_t kEndOfListBit = 0x80;
constexpr int kMaxRecords = 5;
constexpr size_t kOneByteOffsetLimit = 256;

// Reads the image up to a growing end, never past the reachable limit.
class ImageFetcher {
  public:
    ImageFetcher(KestolController& controller, const FruEepromAddress& address, uint8_t* image,
                 size_t limit)
        : controller_(controller), address_(address), image_(image), limit_(limit) {}

    // Makes sure bytes [0, end) are read (end capped at the limit); throws on I2C errors.
    void ReadUpTo(size_t end) {
        // A capped read is not an error, so callers compare Read() with the end they asked for
        // before they use the bytes.
        if (end > limit_)
            end = limit_;
        // Resumes at the first unread byte: from 8 to 100 it transfers 30, 30, 30 and 2 bytes. An
        // end already reached transfers nothing.
        while (read_ < end) {
            const size_t piece = end - read_ < kFruI2CPieceMax ? end - read_ : kFruI2CPieceMax;
            uint8_t offset[2];
            int offsetLength = 1;
            if (address_.twoByteOffsets) {
                offset[0] = static_cast<uint8_t>(read_ >> 8);  // most significant first
                offset[1] = static_cast<uint8_t>(read_);
                offsetLength = 2;
            } else {
                offset[0] = static_cast<uint8_t>(read_);
            }
            controller_.ReadI2C(address_.bus, address_.device, image_ + read_, offset,
                                static_cast<int>(piece), offsetLength);
            // Counted only once the transfer has returned, so a throw leaves read_ at the last
            // complete piece.
            read_ += piece;
        }
    }
    size_t Read() const { return read_; }
    size_t Limit() const { return limit_; }

  private:
    KestolController& controller_;
    FruEepromAddress address_;
    uint8_t* image_;
    size_t limit_;
    size_t read_ = 0;
};

// The end of the last area: a plain area ends by its length byte, the multi-record area
// after its last record (end-of-list bit, an empty record, or the reachable limit).
void ReadRest(ImageFetcher& fetcher, const uint8_t* image, size_t lastStart, bool multiRecord) {
    if (!multiRecord) {
        fetcher.ReadUpTo(lastStart + 2);
        if (fetcher.Read() < lastStart + 2)
            return;
        // The length byte counts 8-byte units: an area at 64 with length byte 12 ends at 160.
        fetcher.ReadUpTo(lastStart + static_cast<size_t>(image[lastStart + 1]) * 8);
        return;
    }
    size_t position = lastStart;
    for (int i = 0; i < kMaxRecords; ++i) {
        fetcher.ReadUpTo(position + kFruRecordHeaderSize);
        if (fetcher.Read() < position + kFruRecordHeaderSize)
            return;
        const size_t recordLength = image[position + 2];
        const bool last = (image[position + 1] & kEndOfListBit) != 0;
        // A record at 200 with 60 data bytes ends at 265, where the next header starts.
        const size_t end = position + kFruRecordHeaderSize + recordLength;
        fetcher.ReadUpTo(end);
        if (recordLength == 0 || last || fetcher.Read() < end)
            return;
        position = end;
    }
}

}  // namespace

FruImageReadResult ReadFruEepromImage(KestolController& controller, const FruEepromAddress& address,
                                      KqFruParser& parser, uint8_t (&image)[kFruImageMax],
                                      uint32_t& length) {
    std::memset(image, 0, sizeof image);
    length = 0;
    ImageFetcher fetcher(controller, address, image,
                         address.twoByteOffsets ? kFruImageMax : kOneByteOffsetLimit);
    try {
        fetcher.ReadUpTo(kFruHeaderSize);
    } catch (...) {
        return FruImageReadResult::HeaderFailed;
    }
    length = static_cast<uint32_t>(fetcher.Read());
    uint8_t which = 0;
    const int lastStart = parser.fruGetAreaLength(image, which);
    if (lastStart == 0 || !parser.VerifyFruHeaderRev01(image, length))
        return FruImageReadResult::Complete;
    try {
        ReadRest(fetcher, image, static_cast<size_t>(lastStart), which == 5);
    } catch (...) {
        return FruImageReadResult::RestFailed;
    }
    length = static_cast<uint32_t>(fetcher.Read());
    return FruImageReadResult::Complete;
}

}  // namespace fru
