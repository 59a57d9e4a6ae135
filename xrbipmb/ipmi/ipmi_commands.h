// The standard IPMI commands the library uses, over any requester: Get Device ID, FRU
// inventory (area info, read, write) and Get Sensor Reading. FRU transfers are cut into
// chunks that fit an IPMB frame when bridged (32 bytes: at most 25 request data bytes,
// 23 response data bytes), and the chunk shrinks when a controller answers 0xC8 or 0xCA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bmc_link.h"

namespace xrbipmb {
namespace ipmi {

constexpr size_t kMaxIpmbRequestData = 25;
constexpr size_t kMaxIpmbResponseData = 23;  // completion code included
constexpr size_t kMaxFruBytes = 4096;        // larger FRU devices are read up to here
constexpr size_t kBridgedChunk = 16;
constexpr size_t kDirectChunk = 32;

class Requester {
  public:
    virtual ~Requester() = default;
    // True with a response (completion code first) from `target` (0x20: the BMC).
    virtual bool Request(uint8_t target, uint8_t netFn, uint8_t command,
                         const std::vector<uint8_t>& data, Response* response,
                         std::string* cause) = 0;
};

class LinkRequester : public Requester {
  public:
    explicit LinkRequester(BmcLink& link) : link_(link) {}
    bool Request(uint8_t target, uint8_t netFn, uint8_t command, const std::vector<uint8_t>& data,
                 Response* response, std::string* cause) override {
        return link_.Request(target, netFn, command, data, response, cause);
    }

  private:
    BmcLink& link_;
};

// A request whose completion code must be 0; false with the cause otherwise.
bool RequestOk(Requester& r, uint8_t target, uint8_t netFn, uint8_t command,
               const std::vector<uint8_t>& data, Response* response, std::string* cause);

// Get Device ID: the response data after the completion code (11 or 15 bytes).
bool GetDeviceId(Requester& r, uint8_t target, std::vector<uint8_t>* id, std::string* cause);

// Get FRU Inventory Area Info: the device's size in bytes.
bool FruSize(Requester& r, uint8_t controller, uint8_t fru, size_t* size, std::string* cause);
// Bytes [offset, offset + count) of a FRU device.
bool ReadFru(Requester& r, uint8_t controller, uint8_t fru, size_t offset, size_t count,
             std::vector<uint8_t>* bytes, std::string* cause);
// The whole device, up to kMaxFruBytes.
bool ReadFruImage(Requester& r, uint8_t controller, uint8_t fru, std::vector<uint8_t>* image,
                  std::string* cause);
bool WriteFru(Requester& r, uint8_t controller, uint8_t fru, size_t offset,
              const std::vector<uint8_t>& bytes, std::string* cause);
// Writes only the byte runs in which `after` differs from `before` (same size).
bool WriteFruChanges(Requester& r, uint8_t controller, uint8_t fru,
                     const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                     std::string* cause);

// The SDR repository's records (header included), read in chunks that fit an IPMB frame,
// at most kMaxSdrRecords.
constexpr size_t kMaxSdrRecords = 512;
bool ReadSdrRepository(Requester& r, std::vector<std::vector<uint8_t>>* records,
                       std::string* cause);

// A FRU device locator (type 0x11) or management controller device locator (type 0x12)
// record with that device ID string: where the device is. The controller is the 8-bit
// IPMB address; an MC locator names FRU device 0.
bool FindLocator(const std::vector<std::vector<uint8_t>>& records, const std::string& name,
                 bool controllerOnly, uint8_t* controller, uint8_t* fru);

struct SensorReading {
    uint8_t reading = 0;
    uint16_t states = 0;  // discrete states 0-14
};
// Get Sensor Reading; false when the sensor says its reading is unavailable.
bool ReadSensor(Requester& r, uint8_t controller, uint8_t sensor, SensorReading* out,
                std::string* cause);

}  // namespace ipmi
}  // namespace xrbipmb
