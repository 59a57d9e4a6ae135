// The simulated rack answering bus transactions. Every member runs on the dispatch
// client's worker thread, one transaction at a time, so the rack state needs no lock.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bus_meter.h"
#include "eeprom_store.h"
#include "rack_model.h"
#include "xrbipmb/xrbipmb.h"

namespace xrbipmb {

// One transaction in flight: its cost and what the trace line shows.
struct Transaction {
    const char* operation = "";
    std::string route = "-";
    BusMeter meter;
};

class Simulation {
  public:
    // Takes the model; saved EEPROM images found in the store replace the model's.
    Simulation(RackModel model, EepromStore store);

    const RackModel& model() const { return model_; }

    int ChangeConfig(Transaction& t, int timeoutMs, int retries);
    int GetData(Transaction& t, int kind, uint16_t chassis, int selector, int count, void* out);
    int GetDataEx(Transaction& t, char letter, uint16_t chassis, uint8_t device, int code,
                  void* buffer);
    int SetDataEx(Transaction& t, char letter, uint16_t chassis, uint8_t device, int code,
                  const uint8_t* data);
    int WhoAmI(Transaction& t, uint16_t* chassis, uint8_t* slot);
    int RawRequest(Transaction& t, void* response, uint16_t hops, const _RackAddress* address,
                   uint8_t netFn, uint8_t command, int requestLength, const void* request);
    int SwitchHealth(Transaction& t, void* out, uint16_t hops, const _RackAddress* address,
                     uint8_t instance);
    int QuonHealth(Transaction& t, void* out, uint16_t hops, const _RackAddress* address,
                   uint8_t instance);
    int PimboHealth(Transaction& t, void* out, uint16_t hops, const _RackAddress* address);
    int VornaHealth(Transaction& t, void* out, uint16_t hops, const _RackAddress* address);
    int ChassisRecord(Transaction& t, void* out, uint16_t hops, const _RackAddress* address);
    int RackRecord(Transaction& t, void* out);
    int IsServerEnclosure(Transaction& t, uint16_t chassis);
    int FruType(Transaction& t, uint16_t hops, const uint16_t* path, int* type, uint8_t* size);
    int ReadFru(Transaction& t, uint16_t hops, const uint16_t* path, int offset, int unit,
                int count, uint8_t* buffer);
    int WriteFru(Transaction& t, uint16_t hops, const uint16_t* path, int offset, int unit,
                 int count, const uint8_t* data);
    int ReadSram(Transaction& t, int hops, const uint16_t* path, uint16_t offset, int count,
                 uint8_t* data);
    int WriteSram(Transaction& t, int hops, const uint16_t* path, uint16_t offset, int count,
                  const uint8_t* data);
    int GetArea(Transaction& t, int hops, const uint16_t* path, uint8_t i2c, int area, int selector,
                uint8_t* summary, uint8_t* bytes);
    int ModArea(Transaction& t, int hops, const uint16_t* path, uint8_t i2c, int area, int selector,
                uint8_t* summary, uint8_t fieldIndex, const uint8_t* field);
    int SetArea(Transaction& t, int hops, const uint16_t* path, uint8_t i2c, int area, int selector,
                const uint8_t* data, int length);

  private:
    struct Target {
        Chassis* chassis = nullptr;
        uint16_t address = 0;
    };

    bool Resolve(Transaction& t, int hops, const uint16_t* path, Target* target);
    bool ResolveController(Transaction& t, int hops, const _RackAddress* address, Target* target);
    Component* DeviceComponent(Transaction& t, const Target& target);
    Component* I2cComponent(Transaction& t, const Target& target, uint8_t i2c);
    bool Faulted(const Transaction& t, const Chassis* chassis, int device, int instance) const;
    bool Unreadable(const Chassis& chassis, uint8_t device, AreaKind kind) const;
    bool Commit(const Chassis& chassis, Component& component, std::vector<uint8_t> image);
    void Summarize(const Component& component, AreaKind kind, uint8_t* summary) const;

    RackModel model_;
    EepromStore store_;
    std::map<uint16_t, std::vector<uint8_t>> sram_;
};

}  // namespace xrbipmb
