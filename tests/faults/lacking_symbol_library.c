/* An access library that offers every operation of the interface but set_cached_fru, so
 * binding it by name must fail although all other symbols are there. Every operation
 * fails: none of them may be reached. */
#include "xrbipmb/xrbipmb.h"

/* The handler is dropped without being stored or called, so no termination notice can reach a
   caller through this library. The casts to void mark parameters as deliberately unused and keep
   unused-parameter warnings quiet; the definitions below do the same. */
int start_dispatch_client(xrb_termination_handler handler) {
    (void)handler;
    return -1;
}
/* There is no state shared with start_dispatch_client, so the result is -1 whether or not a start
   came first. */
int stop_dispatch_client(void) {
    return -1;
}
int ipmb_change_cfg(int timeoutMs, int retries) {
    (void)timeoutMs;
    (void)retries;
    return -1;
}
/* The buffer behind out is left as the caller passed it, so after a call it still holds its
   earlier contents. Only the return value tells that nothing was read. */
int ipmb_get_data(int kind, uint16_t chassisAddress, int selector, int count, void* out) {
    (void)kind;
    (void)chassisAddress;
    (void)selector;
    (void)count;
    (void)out;
    return -1;
}
/* Where the header declares one of these functions, C requires the definition to have a compatible
   type, so a signature has to change in both places together. */
int ipmb_get_data_ex(char area, uint16_t chassisAddress, uint8_t device, int areaCode, void* buffer,
                     int flags) {
    (void)area;
    (void)chassisAddress;
    (void)device;
    (void)areaCode;
    (void)buffer;
    (void)flags;
    return -1;
}
int ipmb_set_data(char area, uint16_t chassisAddress, uint8_t device, int areaCode, void* data) {
    (void)area;
    (void)chassisAddress;
    (void)device;
    (void)areaCode;
    (void)data;
    return -1;
}
int whoami(uint16_t* chassisAddress, uint8_t* slot) {
    (void)chassisAddress;
    (void)slot;
    return -1;
}
int ipmb_xx_trans(void* response, uint16_t hops, _RackAddress* address, uint8_t netFn,
                  uint8_t command, int requestLength, void* request) {
    (void)response;
    (void)hops;
    (void)address;
    (void)netFn;
    (void)command;
    (void)requestLength;
    (void)request;
    return -1;
}
/* The pointers are neither checked nor followed here, so a null out or address gives the same -1
   as a valid one. */
int get_switch_health(void* out, uint16_t hops, _RackAddress* address, uint8_t instance) {
    (void)out;
    (void)hops;
    (void)address;
    (void)instance;
    return -1;
}
int get_quon_health(void* out, uint16_t hops, _RackAddress* address, uint8_t instance) {
    (void)out;
    (void)hops;
    (void)address;
    (void)instance;
    return -1;
}
int get_pimbo_health(void* out, uint16_t hops, _RackAddress* address) {
    (void)out;
    (void)hops;
    (void)address;
    return -1;
}
int get_vorna_health(void* out, uint16_t hops, _RackAddress* address) {
    (void)out;
    (void)hops;
    (void)address;
    return -1;
}
int get_chassis(void* out, uint16_t hops, _RackAddress* address) {
    (void)out;
    (void)hops;
    (void)address;
    return -1;
}
int get_rack(void* out) {
    (void)out;
    return -1;
}
/* The answer is -1 here too, neither 0 nor 1. In a plain C condition it counts as true, so a
   caller has to test for the error value before reading it as yes or no. */
int is_server_enclosure(uint16_t chassisAddress) {
    (void)chassisAddress;
    return -1;
}
/* Nothing is printed and the record is not read; the same holds for the other print functions
   below. */
int print_switch_health(const void* record) {
    (void)record;
    return -1;
}
int print_rack(const void* record) {
    (void)record;
    return -1;
}
int print_vorna_health(const void* record) {
    (void)record;
    return -1;
}
int print_pimbo_health(const void* record) {
    (void)record;
    return -1;
}
int print_quon_health(const void* record) {
    (void)record;
    return -1;
}
int print_chassis(const void* record) {
    (void)record;
    return -1;
}
/* Neither *type nor *size is written, so a caller may not use them after the -1. */
int get_fru_type(uint16_t hops, uint16_t* path, uint8_t instance, int* type, uint8_t* size) {
    (void)hops;
    (void)path;
    (void)instance;
    (void)type;
    (void)size;
    return -1;
}
int read_fru_data(uint16_t hops, uint16_t* path, uint8_t instance, int offset, int unit, int count,
                  uint8_t* buffer) {
    (void)hops;
    (void)path;
    (void)instance;
    (void)offset;
    (void)unit;
    (void)count;
    (void)buffer;
    return -1;
}
int write_fru_data(uint16_t hops, uint16_t* path, uint8_t instance, int offset, int unit, int count,
                   uint8_t* data) {
    (void)hops;
    (void)path;
    (void)instance;
    (void)offset;
    (void)unit;
    (void)count;
    (void)data;
    return -1;
}
/* Here hops is an int and offset a uint16_t, while read_fru_data has them the other way round. A
   lookup by name does not compare parameter types, so these widths must be kept as they are. */
int read_sram_data(int hops, uint16_t* path, uint8_t instance, uint16_t offset, int count,
                   uint8_t* data) {
    (void)hops;
    (void)path;
    (void)instance;
    (void)offset;
    (void)count;
    (void)data;
    return -1;
}
int write_sram_data(int hops, uint16_t* path, uint8_t instance, uint16_t offset, int count,
                    uint8_t* data) {
    (void)hops;
    (void)path;
    (void)instance;
    (void)offset;
    (void)count;
    (void)data;
    return -1;
}
int get_area(int hops, uint16_t* path, uint8_t i2c, int area, int selector, void* out1,
             void* out2) {
    (void)hops;
    (void)path;
    (void)i2c;
    (void)area;
    (void)selector;
    (void)out1;
    (void)out2;
    return -1;
}
/* Unlike get_area this also takes a field and its index, but out1, out2 and field all stay
   unchanged. */
int mod_area(int hops, uint16_t* path, uint8_t i2c, int area, int selector, void* out1, void* out2,
             uint8_t fieldIndex, uint8_t* field) {
    (void)hops;
    (void)path;
    (void)i2c;
    (void)area;
    (void)selector;
    (void)out1;
    (void)out2;
    (void)fieldIndex;
    (void)field;
    return -1;
}
int set_area(int hops, uint16_t* path, uint8_t i2c, int area, int selector, uint8_t* data,
             int length) {
    (void)hops;
    (void)path;
    (void)i2c;
    (void)area;
    (void)selector;
    (void)data;
    (void)length;
    return -1;
}
/* set_cached_fru is deliberately missing. */
