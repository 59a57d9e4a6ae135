// The exported C operations: each one is a transaction (or a local query) carried by
// the dispatch client.
#include <atomic>

#include "c_boundary.h"
#include "dispatch_client.h"
#include "xrbipmb/xrbipmb.h"

using xrbipmb::DispatchClient;
using xrbipmb::Simulation;
using xrbipmb::Transaction;

namespace {

// Atomic because set_cached_fru reaches it directly from the caller's thread, without the worker
// that puts the other operations in order.
std::atomic<int> fruCachingMode{2};

// Wraps the lambda as TransactionWork and hands it to Run, which blocks until the worker has
// finished with it. That wait is what lets the lambdas below capture the caller's pointers by
// value: the buffers are used on the worker thread, but the caller cannot return and release them
// meanwhile. Run gives -1 without calling the lambda when the client is not running.
template <typename Work>
int Transact(const char* operation, Work work) {
    return xrbipmb::AtCBoundary(
        [&] { return DispatchClient::Instance().Run(operation, xrbipmb::TransactionWork(work)); });
}

}  // namespace

extern "C" {

// Gives 0 when the client already runs, but then the new handler is not stored and the first one
// stays in force.
int start_dispatch_client(xrb_termination_handler handler) {
    return xrbipmb::AtCBoundary([&] { return DispatchClient::Instance().Start(handler); });
}

// On an ordinary stop the handler is called with 0 on this caller's thread before the function
// returns. Stop gives -1 when there is no session to end, or when called from the worker.
int stop_dispatch_client(void) {
    return xrbipmb::AtCBoundary([] { return DispatchClient::Instance().Stop(); });
}

// Takes its turn in the queue, so it cannot change the configuration in the middle of another
// caller's transaction.
int ipmb_change_cfg(int timeoutMs, int retries) {
    return Transact("ipmb_change_cfg", [=](Simulation& s, Transaction& t) {
        return s.ChangeConfig(t, timeoutMs, retries);
    });
}

int ipmb_get_data(int kind, uint16_t chassisAddress, int selector, int count, void* out) {
    return Transact("ipmb_get_data", [=](Simulation& s, Transaction& t) {
        return s.GetData(t, kind, chassisAddress, selector, count, out);
    });
}

// The flags do not reach the simulation, so calls that differ only in them are handled alike.
int ipmb_get_data_ex(char area, uint16_t chassisAddress, uint8_t device, int areaCode, void* buffer,
                     int flags) {
    (void)flags;
    return Transact("ipmb_get_data_ex", [=](Simulation& s, Transaction& t) {
        return s.GetDataEx(t, area, chassisAddress, device, areaCode, buffer);
    });
}

// The data is only read: the cast to const bytes happens inside the lambda, on the worker.
int ipmb_set_data(char area, uint16_t chassisAddress, uint8_t device, int areaCode, void* data) {
    return Transact("ipmb_set_data", [=](Simulation& s, Transaction& t) {
        return s.SetDataEx(t, area, chassisAddress, device, areaCode,
                           static_cast<const uint8_t*>(data));
    });
}

int whoami(uint16_t* chassisAddress, uint8_t* slot) {
    return Transact(
        "whoami", [=](Simulation& s, Transaction& t) { return s.WhoAmI(t, chassisAddress, slot); });
}

// The response buffer comes first and the request last, with the request's length ahead of its
// pointer; both are void pointers, so the compiler does not notice if they are swapped.
int ipmb_xx_trans(void* response, uint16_t hops, _RackAddress* address, uint8_t netFn,
                  uint8_t command, int requestLength, void* request) {
    return Transact("ipmb_xx_trans", [=](Simulation& s, Transaction& t) {
        return s.RawRequest(t, response, hops, address, netFn, command, requestLength, request);
    });
}

int get_switch_health(void* out, uint16_t hops, _RackAddress* address, uint8_t instance) {
    return Transact("get_switch_health", [=](Simulation& s, Transaction& t) {
        return s.SwitchHealth(t, out, hops, address, instance);
    });
}

int get_quon_health(void* out, uint16_t hops, _RackAddress* address, uint8_t instance) {
    return Transact("get_quon_health", [=](Simulation& s, Transaction& t) {
        return s.QuonHealth(t, out, hops, address, instance);
    });
}

int get_pimbo_health(void* out, uint16_t hops, _RackAddress* address) {
    return Transact("get_pimbo_health", [=](Simulation& s, Transaction& t) {
        return s.PimboHealth(t, out, hops, address);
    });
}

int get_vorna_health(void* out, uint16_t hops, _RackAddress* address) {
    return Transact("get_vorna_health", [=](Simulation& s, Transaction& t) {
        return s.VornaHealth(t, out, hops, address);
    });
}

int get_chassis(void* out, uint16_t hops, _RackAddress* address) {
    return Transact("get_chassis", [=](Simulation& s, Transaction& t) {
        return s.ChassisRecord(t, out, hops, address);
    });
}

int get_rack(void* out) {
    return Transact("get_rack",
                    [=](Simulation& s, Transaction& t) { return s.RackRecord(t, out); });
}

// The answer shares the return value with Run's -1 for a stopped client, so a caller that tests
// only for nonzero would take that failure as a yes.
int is_server_enclosure(uint16_t chassisAddress) {
    return Transact("is_server_enclosure", [=](Simulation& s, Transaction& t) {
        return s.IsServerEnclosure(t, chassisAddress);
    });
}

// The instance is dropped here and in the FRU and SRAM calls below; the hops and path alone select
// the target.
int get_fru_type(uint16_t hops, uint16_t* path, uint8_t instance, int* type, uint8_t* size) {
    (void)instance;
    return Transact("get_fru_type", [=](Simulation& s, Transaction& t) {
        return s.FruType(t, hops, path, type, size);
    });
}

int read_fru_data(uint16_t hops, uint16_t* path, uint8_t instance, int offset, int unit, int count,
                  uint8_t* buffer) {
    (void)instance;
    return Transact("read_fru_data", [=](Simulation& s, Transaction& t) {
        return s.ReadFru(t, hops, path, offset, unit, count, buffer);
    });
}

int write_fru_data(uint16_t hops, uint16_t* path, uint8_t instance, int offset, int unit, int count,
                   uint8_t* data) {
    (void)instance;
    return Transact("write_fru_data", [=](Simulation& s, Transaction& t) {
        return s.WriteFru(t, hops, path, offset, unit, count, data);
    });
}

// Unlike the FRU calls there is no unit argument, and the 16-bit offset limits the start to 65535.
int read_sram_data(int hops, uint16_t* path, uint8_t instance, uint16_t offset, int count,
                   uint8_t* data) {
    (void)instance;
    return Transact("read_sram_data", [=](Simulation& s, Transaction& t) {
        return s.ReadSram(t, hops, path, offset, count, data);
    });
}

int write_sram_data(int hops, uint16_t* path, uint8_t instance, uint16_t offset, int count,
                    uint8_t* data) {
    (void)instance;
    return Transact("write_sram_data", [=](Simulation& s, Transaction& t) {
        return s.WriteSram(t, hops, path, offset, count, data);
    });
}

int get_area(int hops, uint16_t* path, uint8_t i2c, int area, int selector, void* out1,
             void* out2) {
    return Transact("get_area", [=](Simulation& s, Transaction& t) {
        return s.GetArea(t, hops, path, i2c, area, selector, static_cast<uint8_t*>(out1),
                         static_cast<uint8_t*>(out2));
    });
}

// Only out1 is handed on, so whatever out2 points to is left as it was.
int mod_area(int hops, uint16_t* path, uint8_t i2c, int area, int selector, void* out1, void* out2,
             uint8_t fieldIndex, uint8_t* field) {
    (void)out2;
    return Transact("mod_area", [=](Simulation& s, Transaction& t) {
        return s.ModArea(t, hops, path, i2c, area, selector, static_cast<uint8_t*>(out1),
                         fieldIndex, field);
    });
}

int set_area(int hops, uint16_t* path, uint8_t i2c, int area, int selector, uint8_t* data,
             int length) {
    return Transact("set_area", [=](Simulation& s, Transaction& t) {
        return s.SetArea(t, hops, path, i2c, area, selector, data, length);
    });
}

// Swaps the mode in one step and returns the previous one: the first call returns 2, and after
// set_cached_fru(0) the next returns 0. It does not go through Transact, so it works with the
// client stopped and adds no bus traffic. The mode is stored without a range check.
int set_cached_fru(int mode) {
    return fruCachingMode.exchange(mode);
}

}  // extern "C"
