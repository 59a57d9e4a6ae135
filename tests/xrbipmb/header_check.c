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

/* A table of every operation, built from the operation list with the generated pointer
 * types: a name in the list without a C prototype fails to compile. */
const void* xrbipmb_c_table(void) {
#define XRBIPMB_C_SLOT(name) xrb_##name##_fn name;
    static struct { XRBIPMB_OPERATIONS(XRBIPMB_C_SLOT, XRBIPMB_NO_SLOT) } table;
#undef XRBIPMB_C_SLOT
#define XRBIPMB_C_FILL(name) table.name = name;
    XRBIPMB_OPERATIONS(XRBIPMB_C_FILL, XRBIPMB_NO_SLOT)
#undef XRBIPMB_C_FILL
    return &table;
}
