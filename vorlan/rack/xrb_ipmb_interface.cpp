// Binding of the IPMB access library's operations by symbol name.
#include "rack/xrb_ipmb_interface.h"

#include <dlfcn.h>

#include "util/environment.h"
#include "vex/trace.h"

std::string XrbIpmbLibraryPath() {
    const char* override = TrustedEnvironmentValue("XRBIPMB_LIBRARY");
    return override != nullptr ? override : kXrbIpmbDefaultPath;
}

namespace {
// Looks one symbol up into a slot; true when it was found.
template <typename Fn>
bool Bind(const DynamicLibrary& library, Fn& slot, const char* name) {
    slot = reinterpret_cast<Fn>(library.GetFunctionAddress(name));
    return slot != nullptr;
}
}  // namespace

int XrbIpmbInterface::LoadFunctionTable() {
    const std::string path = XrbIpmbLibraryPath();
    if (!Open(path.c_str())) {
        const char* why = dlerror();
        dbgprintf("Cannot open %s (%s)\n", path.c_str(), why ? why : "");
        return 0;
    }
    bool all = Bind(*this, stop_dispatch_client, "stop_dispatch_client");
    dbgprintf("stop_dispatch_client = %p\n", reinterpret_cast<void*>(stop_dispatch_client));
    // Every lookup is made, so the table reflects the whole library even after a miss.
    all &= Bind(*this, start_dispatch_client, "start_dispatch_client");
    all &= Bind(*this, ipmb_change_cfg, "ipmb_change_cfg");
    all &= Bind(*this, ipmb_get_data, "ipmb_get_data");
    all &= Bind(*this, ipmb_get_data_ex, "ipmb_get_data_ex");
    all &= Bind(*this, ipmb_set_data, "ipmb_set_data");
    all &= Bind(*this, whoami, "whoami");
    all &= Bind(*this, ipmb_xx_trans, "ipmb_xx_trans");
    all &= Bind(*this, get_switch_health, "get_switch_health");
    all &= Bind(*this, print_switch_health, "print_switch_health");
    all &= Bind(*this, get_rack, "get_rack");
    all &= Bind(*this, get_chassis, "get_chassis");
    all &= Bind(*this, get_quon_health, "get_quon_health");
    all &= Bind(*this, get_pimbo_health, "get_pimbo_health");
    all &= Bind(*this, get_vorna_health, "get_vorna_health");
    all &= Bind(*this, is_server_enclosure, "is_server_enclosure");
    all &= Bind(*this, print_rack, "print_rack");
    all &= Bind(*this, print_vorna_health, "print_vorna_health");
    all &= Bind(*this, print_pimbo_health, "print_pimbo_health");
    all &= Bind(*this, print_quon_health, "print_quon_health");
    all &= Bind(*this, print_chassis, "print_chassis");
    all &= Bind(*this, get_fru_type, "get_fru_type");
    all &= Bind(*this, write_fru_data, "write_fru_data");
    all &= Bind(*this, read_fru_data, "read_fru_data");
    all &= Bind(*this, read_sram_data, "read_sram_data");
    all &= Bind(*this, write_sram_data, "write_sram_data");
    all &= Bind(*this, get_area, "get_area");
    all &= Bind(*this, mod_area, "mod_area");
    all &= Bind(*this, set_area, "set_area");
    all &= Bind(*this, set_cached_fru, "set_cached_fru");
    return all ? 1 : 0;
}
