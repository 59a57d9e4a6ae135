/* The public header compiled as plain C: its records and prototypes must be C. */
#include <stddef.h>

#include "xrbipmb/xrbipmb.h"

/* Sizes and offsets as a C compiler lays them out, for the C++ test to compare. */
size_t xrbipmb_c_layout(int which) {
    switch (which) {
        case 0:
            return sizeof(rack);
        case 1:
            return sizeof(chassis_entry);
        case 2:
            return offsetof(chassis_entry, fwMajor);
        case 3:
            return sizeof(sram_info);
        case 4:
            return sizeof(_RackAddress);
        case 5:
            return offsetof(_FunctionArgs, address);
        case 6:
            return offsetof(_RequestArgs, address);
        default:
            return 0;
    }
}

/* Every operation as its pointer type: a prototype that drifts from its typedef fails. */
const void* xrbipmb_c_table(void) {
    static struct {
        xrb_start_dispatch_client_fn start;
        xrb_ipmb_xx_trans_fn trans;
        xrb_get_quon_health_fn quon;
        xrb_read_fru_data_fn readFru;
        xrb_get_area_fn getArea;
        xrb_mod_area_fn modArea;
        xrb_set_cached_fru_fn cached;
    } table = {start_dispatch_client, ipmb_xx_trans, get_quon_health,
               read_fru_data,         get_area,      mod_area,
               set_cached_fru};
    return &table;
}
