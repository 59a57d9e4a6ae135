// XrbIpmbInterface: the IPMB access library's operations, bound by symbol name. Nothing
// of the library is linked at build time.
#pragma once

#include <string>

#include "rack/dynamic_library.h"
#include "xrbipmb/xrbipmb.h"

// Where the access library is installed; XRBIPMB_LIBRARY names another file.
inline constexpr const char kXrbIpmbDefaultPath[] = "/usr/lib/libxrbipmb.so";
std::string XrbIpmbLibraryPath();

class XrbIpmbInterface : public DynamicLibrary {
  public:
    // (Re)opens the library and looks up all 30 loadable symbols; 1 when every one was
    // found, else 0. Every lookup is made even after one failed.
    int LoadFunctionTable();

    xrb_stop_dispatch_client_fn stop_dispatch_client = nullptr;
    xrb_start_dispatch_client_fn start_dispatch_client = nullptr;
    void* reserved = nullptr;  // a slot that nothing loads or calls
    xrb_ipmb_change_cfg_fn ipmb_change_cfg = nullptr;
    xrb_ipmb_get_data_fn ipmb_get_data = nullptr;
    xrb_ipmb_get_data_ex_fn ipmb_get_data_ex = nullptr;
    xrb_ipmb_set_data_fn ipmb_set_data = nullptr;
    xrb_whoami_fn whoami = nullptr;
    xrb_ipmb_xx_trans_fn ipmb_xx_trans = nullptr;
    xrb_get_switch_health_fn get_switch_health = nullptr;
    xrb_print_switch_health_fn print_switch_health = nullptr;
    xrb_get_rack_fn get_rack = nullptr;
    xrb_get_chassis_fn get_chassis = nullptr;
    xrb_get_quon_health_fn get_quon_health = nullptr;
    xrb_get_pimbo_health_fn get_pimbo_health = nullptr;
    xrb_get_vorna_health_fn get_vorna_health = nullptr;
    xrb_is_server_enclosure_fn is_server_enclosure = nullptr;
    xrb_print_rack_fn print_rack = nullptr;
    xrb_print_vorna_health_fn print_vorna_health = nullptr;
    xrb_print_pimbo_health_fn print_pimbo_health = nullptr;
    xrb_print_quon_health_fn print_quon_health = nullptr;
    xrb_print_chassis_fn print_chassis = nullptr;
    xrb_get_fru_type_fn get_fru_type = nullptr;
    xrb_write_fru_data_fn write_fru_data = nullptr;
    xrb_read_fru_data_fn read_fru_data = nullptr;
    xrb_read_sram_data_fn read_sram_data = nullptr;
    xrb_write_sram_data_fn write_sram_data = nullptr;
    xrb_get_area_fn get_area = nullptr;
    xrb_mod_area_fn mod_area = nullptr;
    xrb_set_area_fn set_area = nullptr;
    xrb_set_cached_fru_fn set_cached_fru = nullptr;
};
