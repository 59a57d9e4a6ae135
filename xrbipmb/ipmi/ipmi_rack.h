// The rack as the IPMI library serves it: the rack file's chassis whose BMC session
// opened, the rack record discovery built from them, and the 30 operations' meaning on
// standard IPMI (docs/ipmi.md has the table). Every member may be called from any
// thread; each request waits for its own answer.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bmc_link.h"
#include "fru_area.h"
#include "rack_file.h"
#include "record_values.h"
#include "xrbipmb/xrbipmb.h"

namespace xrbipmb {
namespace ipmi {

class IpmiRack {
  public:
    // Opens every BMC's session in parallel, then discovers what the live ones hold.
    // nullptr when no BMC answered (each failure is told on standard error).
    static std::unique_ptr<IpmiRack> Open(RackConfig config, EventLoop* loop);
    ~IpmiRack();

    int GetData(int kind, uint16_t chassis, int selector, int count, void* out);
    int GetDataEx(char letter, uint16_t chassis, uint8_t device, int code, void* buffer);
    int SetDataEx(char letter, uint16_t chassis, uint8_t device, int code, const uint8_t* data);
    int WhoAmI(uint16_t* chassis, uint8_t* slot);
    int RawRequest(void* response, uint16_t hops, const _RackAddress* address, uint8_t netFn,
                   uint8_t command, int requestLength, const void* request);
    int SwitchHealth(void* out, uint16_t hops, const _RackAddress* address, uint8_t instance);
    int QuonHealth(void* out, uint16_t hops, const _RackAddress* address, uint8_t instance);
    int PimboHealth(void* out, uint16_t hops, const _RackAddress* address);
    int VornaHealth(void* out, uint16_t hops, const _RackAddress* address);
    int ChassisRecord(void* out, uint16_t hops, const _RackAddress* address);
    int RackRecord(void* out);
    int IsServerEnclosure(uint16_t chassis);
    int FruType(uint16_t hops, const uint16_t* path, int* type, uint8_t* size);
    int ReadFruBytes(uint16_t hops, const uint16_t* path, int offset, int unit, int count,
                     uint8_t* buffer);
    int WriteFruBytes(uint16_t hops, const uint16_t* path, int offset, int unit, int count,
                      const uint8_t* data);
    int GetArea(int hops, const uint16_t* path, uint8_t i2c, int area, int selector,
                uint8_t* summary, uint8_t* bytes);
    int ModArea(int hops, const uint16_t* path, uint8_t i2c, int area, int selector,
                uint8_t* summary, uint8_t fieldIndex, const uint8_t* field);
    int SetArea(int hops, const uint16_t* path, uint8_t i2c, int area, int selector,
                const uint8_t* data, int length);

    // set_cached_fru: while not 0, FRU images read once are served again.
    static std::atomic<int> fruCachingMode;

  private:
    struct Live {
        const ChassisConfig* config;
        std::unique_ptr<BmcLink> link;
        RackEntry entry;
        // The rack file's mappings, locators resolved through the SDR repository.
        std::map<uint8_t, FruLocation> devices;
        bool hasManagementProcessor = false;
        uint8_t managementProcessorDevice = 0;
        uint8_t managementProcessorController = 0;
    };
    struct Target {
        Live* chassis = nullptr;
        uint16_t address = 0;  // the route's last hop
    };
    using ImageKey = std::pair<uint16_t, uint8_t>;  // chassis key, device number

    IpmiRack(RackConfig config, EventLoop* loop);
    void Discover(Live& live);
    void DiscoverSafely(Live& live);
    void ResolveLocators(Live& live);
    Live* FindLive(uint16_t key);
    bool Resolve(int hops, const uint16_t* path, Target* target, const char* operation);
    bool ResolveController(int hops, const _RackAddress* address, Target* target,
                           const char* operation);
    const FruLocation* DeviceOf(const Live& live, int device, const char* operation);
    bool Image(Live& live, uint8_t device, const FruLocation& where, bool fresh,
               std::vector<uint8_t>* image);
    bool Store(Live& live, uint8_t device, const FruLocation& where,
               const std::vector<uint8_t>& before, const std::vector<uint8_t>& after);
    int DeviceOfI2c(const Live& live, uint8_t i2c, const char* operation);
    bool Bits(Live& live, const std::string& field, int count, uint32_t* value);
    bool Bits(Live& live, const std::string& field, const std::vector<int>& needed,
              uint32_t* value);
    uint8_t Value(Live& live, const std::string& field);
    void Failed(const Live& live, const char* operation, const std::string& cause) const;

    RackConfig config_;
    EventLoop* loop_;
    std::vector<std::unique_ptr<Live>> live_;
    std::vector<RackEntry> entries_;
    std::mutex writes_;  // one read-modify-write of a FRU image at a time
    std::mutex images_;  // guards cache_
    std::map<ImageKey, std::vector<uint8_t>> cache_;
};

}  // namespace ipmi
}  // namespace xrbipmb
