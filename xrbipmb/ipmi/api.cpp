// The exported C operations of the IPMI library: each runs on its caller's thread,
// through the one C boundary (nothing thrown reaches the host).
#include "c_boundary.h"
#include "dispatch_client.h"
#include "xrbipmb/xrbipmb.h"

using xrbipmb::AtCBoundary;
using xrbipmb::ipmi::DispatchClient;
using xrbipmb::ipmi::IpmiRack;

namespace {

template <typename Work>
int OnRack(Work work) {
    return AtCBoundary([&] { return DispatchClient::Instance().WithRack(work); });
}

}  // namespace

extern "C" {

int start_dispatch_client(xrb_termination_handler handler) {
    return AtCBoundary([&] { return DispatchClient::Instance().Start(handler); });
}

int stop_dispatch_client(void) {
    return AtCBoundary([] { return DispatchClient::Instance().Stop(); });
}

int ipmb_change_cfg(int timeoutMs, int retries) {
    // Accepted and without effect: each BMC's timeout is the rack file's.
    (void)timeoutMs;
    (void)retries;
    return OnRack([](IpmiRack&) { return 0; });
}

int ipmb_get_data(int kind, uint16_t chassisAddress, int selector, int count, void* out) {
    return OnRack(
        [&](IpmiRack& r) { return r.GetData(kind, chassisAddress, selector, count, out); });
}

int ipmb_get_data_ex(char area, uint16_t chassisAddress, uint8_t device, int areaCode, void* buffer,
                     int flags) {
    (void)flags;
    return OnRack(
        [&](IpmiRack& r) { return r.GetDataEx(area, chassisAddress, device, areaCode, buffer); });
}

int ipmb_set_data(char area, uint16_t chassisAddress, uint8_t device, int areaCode, void* data) {
    return OnRack([&](IpmiRack& r) {
        return r.SetDataEx(area, chassisAddress, device, areaCode, static_cast<uint8_t*>(data));
    });
}

int whoami(uint16_t* chassisAddress, uint8_t* slot) {
    return OnRack([&](IpmiRack& r) { return r.WhoAmI(chassisAddress, slot); });
}

int ipmb_xx_trans(void* response, uint16_t hops, _RackAddress* address, uint8_t netFn,
                  uint8_t command, int requestLength, void* request) {
    return OnRack([&](IpmiRack& r) {
        return r.RawRequest(response, hops, address, netFn, command, requestLength, request);
    });
}

int get_switch_health(void* out, uint16_t hops, _RackAddress* address, uint8_t instance) {
    return OnRack([&](IpmiRack& r) { return r.SwitchHealth(out, hops, address, instance); });
}

int get_quon_health(void* out, uint16_t hops, _RackAddress* address, uint8_t instance) {
    return OnRack([&](IpmiRack& r) { return r.QuonHealth(out, hops, address, instance); });
}

int get_pimbo_health(void* out, uint16_t hops, _RackAddress* address) {
    return OnRack([&](IpmiRack& r) { return r.PimboHealth(out, hops, address); });
}

int get_vorna_health(void* out, uint16_t hops, _RackAddress* address) {
    return OnRack([&](IpmiRack& r) { return r.VornaHealth(out, hops, address); });
}

int get_chassis(void* out, uint16_t hops, _RackAddress* address) {
    return OnRack([&](IpmiRack& r) { return r.ChassisRecord(out, hops, address); });
}

int get_rack(void* out) {
    return OnRack([&](IpmiRack& r) { return r.RackRecord(out); });
}

int is_server_enclosure(uint16_t chassisAddress) {
    return OnRack([&](IpmiRack& r) { return r.IsServerEnclosure(chassisAddress); });
}

int get_fru_type(uint16_t hops, uint16_t* path, uint8_t instance, int* type, uint8_t* size) {
    (void)instance;
    return OnRack([&](IpmiRack& r) { return r.FruType(hops, path, type, size); });
}

int read_fru_data(uint16_t hops, uint16_t* path, uint8_t instance, int offset, int unit, int count,
                  uint8_t* buffer) {
    (void)instance;
    return OnRack(
        [&](IpmiRack& r) { return r.ReadFruBytes(hops, path, offset, unit, count, buffer); });
}

int write_fru_data(uint16_t hops, uint16_t* path, uint8_t instance, int offset, int unit, int count,
                   uint8_t* data) {
    (void)instance;
    return OnRack(
        [&](IpmiRack& r) { return r.WriteFruBytes(hops, path, offset, unit, count, data); });
}

// A BMC has no standard counterpart of the chassis controller's SRAM.
int read_sram_data(int, uint16_t*, uint8_t, uint16_t, int, uint8_t*) {
    return -1;
}

int write_sram_data(int, uint16_t*, uint8_t, uint16_t, int, uint8_t*) {
    return -1;
}

int get_area(int hops, uint16_t* path, uint8_t i2c, int area, int selector, void* out1,
             void* out2) {
    return OnRack([&](IpmiRack& r) {
        return r.GetArea(hops, path, i2c, area, selector, static_cast<uint8_t*>(out1),
                         static_cast<uint8_t*>(out2));
    });
}

int mod_area(int hops, uint16_t* path, uint8_t i2c, int area, int selector, void* out1, void* out2,
             uint8_t fieldIndex, uint8_t* field) {
    (void)out2;
    return OnRack([&](IpmiRack& r) {
        return r.ModArea(hops, path, i2c, area, selector, static_cast<uint8_t*>(out1), fieldIndex,
                         field);
    });
}

int set_area(int hops, uint16_t* path, uint8_t i2c, int area, int selector, uint8_t* data,
             int length) {
    return OnRack(
        [&](IpmiRack& r) { return r.SetArea(hops, path, i2c, area, selector, data, length); });
}

int set_cached_fru(int mode) {
    return IpmiRack::fruCachingMode.exchange(mode);
}

}  // extern "C"
