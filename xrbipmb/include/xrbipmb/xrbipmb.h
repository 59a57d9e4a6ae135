/*
 * libxrbipmb: access to a rack's management bus (IPMB) from a server in the rack.
 *
 * Rules of this interface
 * - Plain C linkage; every record is byte-packed and little-endian, laid out as the
 *   static assertions below state (pointer-carrying records are checked on 32-bit x86,
 *   the target ABI).
 * - Nothing works before start_dispatch_client() returned 0: every other operation
 *   (except set_cached_fru) then fails with a negative result. stop_dispatch_client()
 *   ends the client and calls the termination handler with 0.
 * - Results: a negative int is a failure. Operations that fill a record return a value
 *   >= 0 on success; the ipmb_get_data_ex and get_area results are exactly 0 on success.
 * - Buffers belong to the caller. Record outputs of the get_ operations are 4096 bytes,
 *   ipmb_get_data_ex uses 512 bytes; the library never writes past those sizes, nor
 *   past the sizes named for each operation below. A NULL required pointer fails.
 * - Calls may overlap from any number of threads: the dispatch client carries the
 *   transactions one at a time, as a bus does.
 * - Routes: hops 1 = the local chassis bus (the chassis this server sits in), path[0]
 *   the target; hops 3 = {0x20, chassis ICMB address, target} through the rack bus.
 *   Targets: 0x20 the chassis controller, 0xAE + 2n device n, 0 the chassis bus itself.
 */
#ifndef XRBIPMB_XRBIPMB_H
#define XRBIPMB_XRBIPMB_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define XRBIPMB_EXPORT __attribute__((visibility("default")))
#else
#define XRBIPMB_EXPORT
#endif

#ifdef __cplusplus
#define XRBIPMB_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define XRBIPMB_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#define XRBIPMB_MAX_CHASSIS 12
#define XRBIPMB_RECORD_BUFFER_SIZE 4096 /* output buffers of the get_ operations */
#define XRBIPMB_FRU_BUFFER_SIZE 512     /* buffer of ipmb_get_data_ex */
#define XRBIPMB_RECORD_HEADER_SIZE 12   /* fields of the health records start here */

/* ipmb_get_data kinds and selectors. */
#define XRBIPMB_KIND_RACK 0x44
#define XRBIPMB_KIND_SRAM 0x53
#define XRBIPMB_SRAM_RACK_NAME 2
#define XRBIPMB_SRAM_CHASSIS_NAME 3

#pragma pack(push, 1)

/*
 * One chassis of the rack record. The serial number is read as 16 characters, but its
 * last three bytes are the controller firmware and power zone: the library writes at
 * most 12 serial characters and a terminating NUL within bytes 16..28.
 */
typedef struct chassis_entry {
    uint16_t recordId;    /* 0 */
    uint8_t reserved0[3]; /* 2: entry index, 1 for this server's chassis, 0 */
    uint16_t productId;   /* 5: 2 and 7 blade enclosures, 3 power supply enclosure */
    uint16_t icmbAddress; /* 7: key of the chassis everywhere */
    uint8_t reserved1[7]; /* 9: components, blade slots, supplies, switches, 3 zeros */
    union {
        char serialNumber[16]; /* 16 */
        struct {
            char serialText[13];
            uint8_t fwMajor;   /* 29 */
            uint8_t fwMinor;   /* 30 */
            uint8_t powerZone; /* 31 */
        };
    };
} chassis_entry;

/* The rack record (ipmb_get_data kind 0x44, get_rack). */
typedef struct rack {
    uint8_t header[12];   /* 0: "XRBRACK" NUL, version 1, server chassis index, 0, 0 */
    int32_t chassisCount; /* 12: 0 to 12 */
    chassis_entry chassis[XRBIPMB_MAX_CHASSIS]; /* 16 */
} rack;

/* A name record (ipmb_get_data kind 0x53). */
typedef struct sram_info {
    uint8_t header[12]; /* 0: 0x53, selector, chassis address (LE), name length, 7 zeros */
    char name[100];     /* 12: NUL-terminated, at most 99 characters */
} sram_info;

typedef struct _RackAddress {
    uint16_t path[3];     /* 0: hop addresses, first hop first */
    uint16_t instance;    /* 6: power supply 1-6 or switch 1-2 */
    int16_t chassisIndex; /* 8: index in the rack record, -1 local chassis */
    int16_t slave;        /* 10: <0 chassis controller, 0 none, n>0 device n */
    uint16_t hopCount;    /* 12: 1 or 3 */
} _RackAddress;

typedef struct _FunctionArgs {
    void* request;
    int32_t requestLength;
    void* response;
    int32_t responseLength;
    uint8_t netFn;
    uint8_t command;
    _RackAddress address;
} _FunctionArgs;

typedef struct _RequestArgs {
    void* data;
    int32_t length;
    int32_t offset;
    int32_t checksumOffset;
    uint8_t checksum;
    uint8_t fill;
    int16_t command;
    uint16_t mode;
    _RackAddress address;
} _RequestArgs;

#pragma pack(pop)

XRBIPMB_STATIC_ASSERT(sizeof(chassis_entry) == 32, "chassis_entry is 32 bytes");
XRBIPMB_STATIC_ASSERT(offsetof(chassis_entry, productId) == 5, "productId at 5");
XRBIPMB_STATIC_ASSERT(offsetof(chassis_entry, icmbAddress) == 7, "icmbAddress at 7");
XRBIPMB_STATIC_ASSERT(offsetof(chassis_entry, serialNumber) == 16, "serialNumber at 16");
XRBIPMB_STATIC_ASSERT(offsetof(chassis_entry, fwMajor) == 29, "fwMajor at 29");
XRBIPMB_STATIC_ASSERT(offsetof(chassis_entry, fwMinor) == 30, "fwMinor at 30");
XRBIPMB_STATIC_ASSERT(offsetof(chassis_entry, powerZone) == 31, "powerZone at 31");
XRBIPMB_STATIC_ASSERT(sizeof(rack) == 400, "rack is 400 bytes");
XRBIPMB_STATIC_ASSERT(offsetof(rack, chassisCount) == 12, "chassisCount at 12");
XRBIPMB_STATIC_ASSERT(offsetof(rack, chassis) == 16, "chassis at 16");
XRBIPMB_STATIC_ASSERT(sizeof(sram_info) == 112, "sram_info is 112 bytes");
XRBIPMB_STATIC_ASSERT(offsetof(sram_info, name) == 12, "name at 12");
XRBIPMB_STATIC_ASSERT(sizeof(_RackAddress) == 14, "_RackAddress is 14 bytes");
XRBIPMB_STATIC_ASSERT(offsetof(_RackAddress, instance) == 6, "instance at 6");
XRBIPMB_STATIC_ASSERT(offsetof(_RackAddress, chassisIndex) == 8, "chassisIndex at 8");
XRBIPMB_STATIC_ASSERT(offsetof(_RackAddress, slave) == 10, "slave at 10");
XRBIPMB_STATIC_ASSERT(offsetof(_RackAddress, hopCount) == 12, "hopCount at 12");
#if defined(__i386__)
XRBIPMB_STATIC_ASSERT(sizeof(_FunctionArgs) == 32, "_FunctionArgs is 32 bytes");
XRBIPMB_STATIC_ASSERT(offsetof(_FunctionArgs, responseLength) == 12, "responseLength at 12");
XRBIPMB_STATIC_ASSERT(offsetof(_FunctionArgs, netFn) == 16, "netFn at 16");
XRBIPMB_STATIC_ASSERT(offsetof(_FunctionArgs, address) == 18, "address at 18");
XRBIPMB_STATIC_ASSERT(sizeof(_RequestArgs) == 36, "_RequestArgs is 36 bytes");
XRBIPMB_STATIC_ASSERT(offsetof(_RequestArgs, checksum) == 16, "checksum at 16");
XRBIPMB_STATIC_ASSERT(offsetof(_RequestArgs, command) == 18, "command at 18");
XRBIPMB_STATIC_ASSERT(offsetof(_RequestArgs, mode) == 20, "mode at 20");
XRBIPMB_STATIC_ASSERT(offsetof(_RequestArgs, address) == 22, "address at 22");
#endif

/*
 * Fields of the health and chassis records (get_vorna_health, get_pimbo_health,
 * get_quon_health, get_switch_health, get_chassis). The records start with a
 * XRBIPMB_RECORD_HEADER_SIZE-byte header; the offsets below count from the first byte
 * after it. All values are unsigned, multi-byte ones little-endian; *_PAYLOAD is the size
 * of the fields.
 */
enum {
    /* blade enclosure controller */
    XRBIPMB_VORNA_TEMPERATURE = 0,
    XRBIPMB_VORNA_VOLT_A = 1,
    XRBIPMB_VORNA_VOLT_B = 2,
    XRBIPMB_VORNA_FUSE_A = 3,     /* 8 bits */
    XRBIPMB_VORNA_FUSE_B = 4,     /* 8 bits */
    XRBIPMB_VORNA_NET_FUSE_A = 5, /* 2 bits */
    XRBIPMB_VORNA_NET_FUSE_B = 6, /* 2 bits */
    XRBIPMB_VORNA_NET_SLOT_TYPE = 7,
    XRBIPMB_VORNA_PAYLOAD = 8,

    /* power supply enclosure controller */
    XRBIPMB_PIMBO_TEMPERATURE = 0,
    XRBIPMB_PIMBO_TEMP_A = 1,
    XRBIPMB_PIMBO_TEMP_B = 2,
    XRBIPMB_PIMBO_LOAD_MODE = 3,  /* 2 bits */
    XRBIPMB_PIMBO_REDUNDANCY = 4, /* 16 bits, 10 used */
    XRBIPMB_PIMBO_PAYLOAD = 6,

    /* power supply; a current is its low byte + 256 x the 16-bit value after it */
    XRBIPMB_QUON_CONTROL = 0, /* 0: no power supply at this position */
    XRBIPMB_QUON_OUT_CURRENT = 1,
    XRBIPMB_QUON_MAX_OUT_CURRENT = 4,
    XRBIPMB_QUON_MIN_OUT_CURRENT = 7,
    XRBIPMB_QUON_LINE_VOLTS = 10, /* 16 bits */
    XRBIPMB_QUON_IN_TEMP = 12,    /* 3 bytes: current, threshold, fail */
    XRBIPMB_QUON_OUT_TEMP = 15,   /* 3 bytes: current, threshold, fail */
    XRBIPMB_QUON_STATUS = 18,     /* bits 0 PSON, 1 ACOK, 2 Fail */
    XRBIPMB_QUON_FW_MAJOR = 19,
    XRBIPMB_QUON_FW_MINOR = 20,
    XRBIPMB_QUON_PAYLOAD = 21,

    /* network switch */
    XRBIPMB_SWITCH_TYPE = 0,
    XRBIPMB_SWITCH_STATUS = 1, /* 16 bits */
    XRBIPMB_SWITCH_PAYLOAD = 3,

    /* chassis record: a blade count, then that many blade entries */
    XRBIPMB_CHASSIS_BLADE_COUNT = 0, /* 32 bits */
    XRBIPMB_CHASSIS_FIRST_BLADE = 4,
    XRBIPMB_BLADE_ENTRY_SIZE = 5,
    /* fields of a blade entry */
    XRBIPMB_BLADE_MANUFACTURER = 0,
    XRBIPMB_BLADE_SLOT = 1,
    XRBIPMB_BLADE_PRESENT = 2,
    XRBIPMB_BLADE_PRODUCT_ID = 3 /* 16 bits, 0: empty position */
};

/* What the navigator's information query returns (one library operation each). */
typedef enum getinfoType {
    getinfoSwitchHealth = 0,
    getinfoQuonHealth = 1,
    getinfoPimboHealth = 2,
    getinfoVornaHealth = 3,
    getinfoChassis = 4,
    getinfoRack = 5
} getinfoType;

/* Text to FRU bytes; 1 to 3 equal the type codes of the FRU type/length byte. */
typedef enum dataMode {
    dataModeBcdPlus = 1,
    dataModeSixBitAscii = 2,
    dataModeText = 3,
    dataModeBinary = 4,
    dataModeRaw = 5
} dataMode;

/* FRU area kind of a component key. */
typedef enum ComponentType {
    componentProduct = 7,
    componentChassis = 8,
    componentBoard = 9,
    componentMultiRecord = 10
} ComponentType;

/* get_area/mod_area area numbers and the selectors they require. */
#define XRBIPMB_AREA_CHASSIS 1
#define XRBIPMB_AREA_BOARD 2
#define XRBIPMB_AREA_PRODUCT 3
#define XRBIPMB_SELECTOR_CHASSIS 5
#define XRBIPMB_SELECTOR_BOARD_PRODUCT 7

typedef void (*xrb_termination_handler)(int reason);

/* Dispatch client. Reads the rack model (XRBIPMB_RACK) and the saved EEPROMs
 * (XRBIPMB_EEPROM_DIR); 0 = running (also when already running). */
XRBIPMB_EXPORT int start_dispatch_client(xrb_termination_handler handler);
/* Stops the client, writes XRBIPMB_STATS, calls the handler with 0. */
XRBIPMB_EXPORT int stop_dispatch_client(void);
/* Bus configuration (timeout ms, retries): accepted and recorded, 0. */
XRBIPMB_EXPORT int ipmb_change_cfg(int timeoutMs, int retries);

/* kind 0x44: fills a rack (400 bytes); kind 0x53: fills a sram_info (112 bytes) with
 * selector 2 the rack name, 3 the chassis name of chassisAddress. */
XRBIPMB_EXPORT int ipmb_get_data(int kind, uint16_t chassisAddress, int selector, int count,
                                 void* out);
/* One FRU area of device `device` of a chassis ('C' 8, 'B' 9, 'P' 7, 'M' 10): the area
 * bytes start 12 bytes into the 512-byte buffer; exactly 0 on success. */
XRBIPMB_EXPORT int ipmb_get_data_ex(char area, uint16_t chassisAddress, uint8_t device,
                                    int areaCode, void* buffer, int flags);
/* Replaces that area with the area image at data (its length byte gives the size). */
XRBIPMB_EXPORT int ipmb_set_data(char area, uint16_t chassisAddress, uint8_t device, int areaCode,
                                 void* data);
/* This server's chassis address and slot byte: ((slot >> 1) & 7) + 1 is the device
 * number of its management processor; bit 7 is set. */
XRBIPMB_EXPORT int whoami(uint16_t* chassisAddress, uint8_t* slot);
/* Raw IPMI request. Response buffer (4096 bytes): IPMB response header in bytes 0-5,
 * response data (completion code first) from byte 6; result = number of bytes. */
XRBIPMB_EXPORT int ipmb_xx_trans(void* response, uint16_t hops, _RackAddress* address,
                                 uint8_t netFn, uint8_t command, int requestLength, void* request);

/* Health and chassis records, 4096-byte output, fields from byte 12. */
XRBIPMB_EXPORT int get_switch_health(void* out, uint16_t hops, _RackAddress* address,
                                     uint8_t instance);
XRBIPMB_EXPORT int get_quon_health(void* out, uint16_t hops, _RackAddress* address,
                                   uint8_t instance);
XRBIPMB_EXPORT int get_pimbo_health(void* out, uint16_t hops, _RackAddress* address);
XRBIPMB_EXPORT int get_vorna_health(void* out, uint16_t hops, _RackAddress* address);
XRBIPMB_EXPORT int get_chassis(void* out, uint16_t hops, _RackAddress* address);
XRBIPMB_EXPORT int get_rack(void* out);
/* 1 when the chassis is a blade enclosure (product type 2 or 7), 0 when not, <0 unknown. */
XRBIPMB_EXPORT int is_server_enclosure(uint16_t chassisAddress);

/* Human-readable dumps of the records above on standard output. */
XRBIPMB_EXPORT int print_switch_health(const void* record);
XRBIPMB_EXPORT int print_rack(const void* record);
XRBIPMB_EXPORT int print_vorna_health(const void* record);
XRBIPMB_EXPORT int print_pimbo_health(const void* record);
XRBIPMB_EXPORT int print_quon_health(const void* record);
XRBIPMB_EXPORT int print_chassis(const void* record);

/* FRU EEPROM bytes of the device named by the route's last hop (0xAE + 2n). The offset
 * is in bytes whatever the unit (1 or 8). get_fru_type: *type = 1 (IPMI FRU), *size =
 * EEPROM size in 256-byte pages. */
XRBIPMB_EXPORT int get_fru_type(uint16_t hops, uint16_t* path, uint8_t instance, int* type,
                                uint8_t* size);
XRBIPMB_EXPORT int read_fru_data(uint16_t hops, uint16_t* path, uint8_t instance, int offset,
                                 int unit, int count, uint8_t* buffer);
XRBIPMB_EXPORT int write_fru_data(uint16_t hops, uint16_t* path, uint8_t instance, int offset,
                                  int unit, int count, uint8_t* data);

/* Chassis controller SRAM (1024 bytes per chassis): hops, path, instance, offset, count,
 * data. */
XRBIPMB_EXPORT int read_sram_data(int hops, uint16_t* path, uint8_t instance, uint16_t offset,
                                  int count, uint8_t* data);
XRBIPMB_EXPORT int write_sram_data(int hops, uint16_t* path, uint8_t instance, uint16_t offset,
                                   int count, uint8_t* data);

/*
 * FRU areas of the component at I2C address `i2c` on the chassis the route names (its
 * last hop is 0x20 or 0). area 1 chassis (selector 5), 2 board (selector 7), 3 product
 * (selector 7).
 * get_area: 0 when the area exists; out1 gets 3 bytes (area offset and length in 8-byte
 *   units, checksum byte), out2 the first min(area length, 256) area bytes.
 * mod_area: replaces field `fieldIndex` (counted from the first field after the area's
 *   fixed bytes: board 0 manufacturer, 1 product name, 2 serial number, 3 part number,
 *   4 FRU file ID; chassis 0 part number, 1 serial number; product 0 manufacturer) by
 *   the field at `field` (type/length byte, then length & 0x3F bytes). The area is
 *   re-packed, kept a multiple of 8 bytes with a correct checksum; following areas move
 *   and the common header is updated. out1 (may be NULL) receives the new 3-byte
 *   summary; out2 is not written.
 * set_area: replaces the whole area by `length` bytes of `data` (a valid area image).
 */
XRBIPMB_EXPORT int get_area(int hops, uint16_t* path, uint8_t i2c, int area, int selector,
                            void* out1, void* out2);
XRBIPMB_EXPORT int mod_area(int hops, uint16_t* path, uint8_t i2c, int area, int selector,
                            void* out1, void* out2, uint8_t fieldIndex, uint8_t* field);
XRBIPMB_EXPORT int set_area(int hops, uint16_t* path, uint8_t i2c, int area, int selector,
                            uint8_t* data, int length);
/* FRU caching mode of the library; returns the previous mode (initially 2). */
XRBIPMB_EXPORT int set_cached_fru(int mode);

/*
 * The 30 loadable operations, in the slot order of a function table that binds them by
 * symbol name: X(name) for each operation, RESERVED() where such a table keeps its one
 * slot that nothing loads (pass XRBIPMB_NO_SLOT where no slot is wanted). A list of
 * names, a table and the pointer types below are all generated from it.
 */
#define XRBIPMB_OPERATIONS(X, RESERVED) \
    X(stop_dispatch_client)             \
    X(start_dispatch_client)            \
    RESERVED()                          \
    X(ipmb_change_cfg)                  \
    X(ipmb_get_data)                    \
    X(ipmb_get_data_ex)                 \
    X(ipmb_set_data)                    \
    X(whoami)                           \
    X(ipmb_xx_trans)                    \
    X(get_switch_health)                \
    X(print_switch_health)              \
    X(get_rack)                         \
    X(get_chassis)                      \
    X(get_quon_health)                  \
    X(get_pimbo_health)                 \
    X(get_vorna_health)                 \
    X(is_server_enclosure)              \
    X(print_rack)                       \
    X(print_vorna_health)               \
    X(print_pimbo_health)               \
    X(print_quon_health)                \
    X(print_chassis)                    \
    X(get_fru_type)                     \
    X(write_fru_data)                   \
    X(read_fru_data)                    \
    X(read_sram_data)                   \
    X(write_sram_data)                  \
    X(get_area)                         \
    X(mod_area)                         \
    X(set_area)                         \
    X(set_cached_fru)
#define XRBIPMB_NO_SLOT()

/* Pointer types of the operations, xrb_<name>_fn, taken from the prototypes above. */
#ifdef __cplusplus
#define XRBIPMB_POINTER_TYPEDEF(name) typedef decltype(&name) xrb_##name##_fn;
#else
#define XRBIPMB_POINTER_TYPEDEF(name) typedef __typeof__(&name) xrb_##name##_fn;
#endif
XRBIPMB_OPERATIONS(XRBIPMB_POINTER_TYPEDEF, XRBIPMB_NO_SLOT)
#undef XRBIPMB_POINTER_TYPEDEF

#ifdef __cplusplus
}
#endif

#endif /* XRBIPMB_XRBIPMB_H */
