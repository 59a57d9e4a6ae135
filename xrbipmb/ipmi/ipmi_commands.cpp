#include "ipmi_commands.h"

#include <algorithm>
#include <cstdio>

#include "ipmi_errors.h"

namespace xrbipmb {
namespace ipmi {

namespace {

constexpr uint8_t kNetFnApp = 0x06;
constexpr uint8_t kNetFnSensor = 0x04;
constexpr uint8_t kNetFnStorage = 0x0A;
constexpr uint8_t kCmdGetDeviceId = 0x01;
constexpr uint8_t kCmdGetSensorReading = 0x2D;
constexpr uint8_t kCmdFruAreaInfo = 0x10;
constexpr uint8_t kCmdReadFru = 0x11;
constexpr uint8_t kCmdWriteFru = 0x12;
constexpr uint8_t kCmdReserveSdr = 0x22;
constexpr uint8_t kCmdGetSdr = 0x23;
constexpr size_t kSdrHeader = 5;  // record ID (2), version, type, length
constexpr size_t kSdrChunk = 16;
constexpr uint8_t kSdrFruLocator = 0x11;
constexpr uint8_t kSdrMcLocator = 0x12;
constexpr size_t kLocatorIdOffset = 15;   // type/length byte of the device ID string
constexpr size_t kReadRequestBytes = 4;   // FRU device, offset (2), count
constexpr size_t kWriteRequestBytes = 3;  // FRU device, offset (2), then the data
constexpr uint8_t kReadingUnavailable = 0x20;

bool Bridged(uint8_t target) {
    return target != kBmcAddress;
}

size_t FirstChunk(uint8_t controller) {
    return Bridged(controller) ? kBridgedChunk : kDirectChunk;
}

bool Shrinks(const Response& response) {
    return response[0] == kCompletionRequestTooLong || response[0] == kCompletionCannotReturnCount;
}

std::string FruName(uint8_t controller, uint8_t fru) {
    char text[48];
    std::snprintf(text, sizeof(text), "FRU device %u of controller 0x%02X", fru, controller);
    return text;
}

// What one piece of a chunked Read or Write FRU Data transfer came to.
enum class Piece { kAnswered, kRetrySmaller, kFailed };

// Sends one piece. A controller that finds the piece too large has *chunk halved, down
// to a byte, and the piece is sent again by the caller; any other failure is named after
// the FRU device in *cause.
Piece SendPiece(Requester& r, uint8_t controller, uint8_t fru, uint8_t command,
                const std::vector<uint8_t>& request, size_t* chunk, Response* response,
                std::string* cause) {
    if (!r.Request(controller, kNetFnStorage, command, request, response, cause)) {
        *cause = FruName(controller, fru) + ": " + *cause;
        return Piece::kFailed;
    }
    if (Shrinks(*response) && *chunk > 1) {
        *chunk /= 2;
        return Piece::kRetrySmaller;
    }
    if ((*response)[0] != 0) {
        *cause = FruName(controller, fru) + ": " +
                 DescribeCompletion((*response)[0], Bridged(controller));
        return Piece::kFailed;
    }
    return Piece::kAnswered;
}

}  // namespace

bool RequestOk(Requester& r, uint8_t target, uint8_t netFn, uint8_t command,
               const std::vector<uint8_t>& data, Response* response, std::string* cause) {
    if (!r.Request(target, netFn, command, data, response, cause))
        return false;
    if ((*response)[0] != 0) {
        *cause = DescribeCompletion((*response)[0], Bridged(target));
        return false;
    }
    return true;
}

bool GetDeviceId(Requester& r, uint8_t target, std::vector<uint8_t>* id, std::string* cause) {
    Response response;
    if (!RequestOk(r, target, kNetFnApp, kCmdGetDeviceId, {}, &response, cause))
        return false;
    if (response.size() < 12) {
        *cause = "a Get Device ID answer of " + std::to_string(response.size() - 1) + " bytes";
        return false;
    }
    id->assign(response.begin() + 1, response.end());
    return true;
}

bool FruSize(Requester& r, uint8_t controller, uint8_t fru, size_t* size, std::string* cause) {
    Response response;
    if (!RequestOk(r, controller, kNetFnStorage, kCmdFruAreaInfo, {fru}, &response, cause)) {
        *cause = FruName(controller, fru) + ": " + *cause;
        return false;
    }
    if (response.size() < 4) {
        *cause = FruName(controller, fru) + ": a short FRU Inventory Area Info answer";
        return false;
    }
    if (response[3] & 1) {
        *cause = FruName(controller, fru) + " is accessed by words, which is not supported";
        return false;
    }
    *size = std::min<size_t>(response[1] | response[2] << 8, kMaxFruBytes);
    return true;
}

bool ReadFru(Requester& r, uint8_t controller, uint8_t fru, size_t offset, size_t count,
             std::vector<uint8_t>* bytes, std::string* cause) {
    bytes->clear();
    size_t chunk = FirstChunk(controller);
    while (bytes->size() < count) {
        const size_t at = offset + bytes->size();
        const size_t want = std::min(chunk, count - bytes->size());
        Response response;
        const std::vector<uint8_t> request = {fru, static_cast<uint8_t>(at),
                                              static_cast<uint8_t>(at >> 8),
                                              static_cast<uint8_t>(want)};
        static_assert(kReadRequestBytes <= kMaxIpmbRequestData, "a read request fits IPMB");
        const Piece piece =
            SendPiece(r, controller, fru, kCmdReadFru, request, &chunk, &response, cause);
        if (piece == Piece::kFailed)
            return false;
        if (piece == Piece::kRetrySmaller)
            continue;
        const size_t got = response.size() >= 2 ? response[1] : 0;
        if (got == 0 || got > want || response.size() < 2 + got) {
            *cause = FruName(controller, fru) + ": a Read FRU Data answer of the wrong size";
            return false;
        }
        bytes->insert(bytes->end(), response.begin() + 2, response.begin() + 2 + got);
    }
    return true;
}

bool ReadFruImage(Requester& r, uint8_t controller, uint8_t fru, std::vector<uint8_t>* image,
                  std::string* cause) {
    size_t size = 0;
    return FruSize(r, controller, fru, &size, cause) &&
           ReadFru(r, controller, fru, 0, size, image, cause);
}

bool WriteFru(Requester& r, uint8_t controller, uint8_t fru, size_t offset,
              const std::vector<uint8_t>& bytes, std::string* cause) {
    size_t chunk = FirstChunk(controller);
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t at = offset + done;
        const size_t n = std::min(chunk, bytes.size() - done);
        std::vector<uint8_t> request(kWriteRequestBytes + n);
        request[0] = fru;
        request[1] = static_cast<uint8_t>(at);
        request[2] = static_cast<uint8_t>(at >> 8);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(done), n,
                    request.begin() + kWriteRequestBytes);
        static_assert(kWriteRequestBytes + kBridgedChunk <= kMaxIpmbRequestData,
                      "a bridged write fits IPMB");
        Response response;
        const Piece piece =
            SendPiece(r, controller, fru, kCmdWriteFru, request, &chunk, &response, cause);
        if (piece == Piece::kFailed)
            return false;
        if (piece == Piece::kRetrySmaller)
            continue;
        const size_t written = response.size() >= 2 ? response[1] : 0;
        if (written == 0 || written > n) {
            *cause = FruName(controller, fru) + ": a Write FRU Data answer of the wrong count";
            return false;
        }
        done += written;
    }
    return true;
}

bool WriteFruChanges(Requester& r, uint8_t controller, uint8_t fru,
                     const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                     std::string* cause) {
    if (before.size() != after.size()) {
        *cause = "the FRU image changed size";
        return false;
    }
    size_t i = 0;
    while (i < after.size()) {
        if (before[i] == after[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < after.size() && before[end] != after[end])
            ++end;
        const std::vector<uint8_t> run(after.begin() + i, after.begin() + end);
        if (!WriteFru(r, controller, fru, i, run, cause))
            return false;
        i = end;
    }
    return true;
}

bool ReadSdrRepository(Requester& r, std::vector<std::vector<uint8_t>>* records,
                       std::string* cause) {
    records->clear();
    Response response;
    if (!RequestOk(r, kBmcAddress, kNetFnStorage, kCmdReserveSdr, {}, &response, cause)) {
        *cause = "Reserve SDR Repository: " + *cause;
        return false;
    }
    if (response.size() < 3) {
        *cause = "Reserve SDR Repository: a short answer";
        return false;
    }
    const uint8_t reservation[2] = {response[1], response[2]};
    unsigned id = 0;
    while (id != 0xFFFF) {
        if (records->size() == kMaxSdrRecords) {
            *cause =
                "the SDR repository holds more than " + std::to_string(kMaxSdrRecords) + " records";
            return false;
        }
        std::vector<uint8_t> record;
        unsigned next = 0xFFFF;
        size_t length = kSdrHeader;
        while (record.size() < length) {
            const size_t want = std::min(kSdrChunk, length - record.size());
            const std::vector<uint8_t> request = {reservation[0],
                                                  reservation[1],
                                                  static_cast<uint8_t>(id),
                                                  static_cast<uint8_t>(id >> 8),
                                                  static_cast<uint8_t>(record.size()),
                                                  static_cast<uint8_t>(want)};
            if (!RequestOk(r, kBmcAddress, kNetFnStorage, kCmdGetSdr, request, &response, cause)) {
                *cause = "Get SDR: " + *cause;
                return false;
            }
            if (response.size() < 3 + want) {
                *cause = "Get SDR: a short answer";
                return false;
            }
            next = response[1] | response[2] << 8;
            record.insert(record.end(), response.begin() + 3, response.begin() + 3 + want);
            if (record.size() == kSdrHeader)
                length = kSdrHeader + record[4];
        }
        records->push_back(std::move(record));
        if (next == id)
            break;  // a repository that names a record as its own successor
        id = next;
    }
    return true;
}

bool FindLocator(const std::vector<std::vector<uint8_t>>& records, const std::string& name,
                 bool controllerOnly, uint8_t* controller, uint8_t* fru) {
    for (const std::vector<uint8_t>& record : records) {
        if (record.size() <= kLocatorIdOffset)
            continue;
        const uint8_t type = record[3];
        if (type != kSdrMcLocator && (controllerOnly || type != kSdrFruLocator))
            continue;
        // Only a logical FRU device is read with the FRU inventory commands.
        if (type == kSdrFruLocator && (record[7] & 0x80) == 0)
            continue;
        const size_t length = record[kLocatorIdOffset] & 0x1F;
        if (record.size() < kLocatorIdOffset + 1 + length)
            continue;
        const std::string id(record.begin() + kLocatorIdOffset + 1,
                             record.begin() + kLocatorIdOffset + 1 + length);
        if (id != name)
            continue;
        *controller = static_cast<uint8_t>(record[5] & 0xFE);
        *fru = type == kSdrFruLocator ? record[6] : 0;
        return true;
    }
    return false;
}

bool ReadSensor(Requester& r, uint8_t controller, uint8_t sensor, SensorReading* out,
                std::string* cause) {
    Response response;
    char name[40];
    std::snprintf(name, sizeof(name), "sensor 0x%02X of controller 0x%02X", sensor, controller);
    if (!RequestOk(r, controller, kNetFnSensor, kCmdGetSensorReading, {sensor}, &response, cause)) {
        *cause = std::string(name) + ": " + *cause;
        return false;
    }
    if (response.size() < 3 || (response[2] & kReadingUnavailable) != 0) {
        *cause = std::string(name) + ": no reading available";
        return false;
    }
    out->reading = response[1];
    out->states = static_cast<uint16_t>((response.size() > 3 ? response[3] : 0) |
                                        (response.size() > 4 ? (response[4] & 0x7F) << 8 : 0));
    return true;
}

}  // namespace ipmi
}  // namespace xrbipmb
