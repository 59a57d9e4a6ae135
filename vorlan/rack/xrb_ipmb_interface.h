// XrbIpmbInterface: the IPMB access library's operations, bound by symbol name. Nothing
// of the library is linked at build time.
#pragma once

#include <string>

#include "rack/dynamic_library.h"
#include "xrbipmb/xrbipmb.h"

// Where the access library is installed; XRBIPMB_LIBRARY names another file.
inline constexpr const char kXrbIpmbDefaultPath[] = "/usr/lib/libxrbipmb.so";
inline constexpr const char kXrbIpmbPathVariable[] = "XRBIPMB_LIBRARY";

// The file the access library is loaded from, and how it was chosen, in words for a reason
// ("XRBIPMB_LIBRARY names it", "the default path: XRBIPMB_LIBRARY is not set").
struct AccessLibraryChoice {
    std::string path;
    std::string origin;
};
AccessLibraryChoice ChooseAccessLibrary();

class XrbIpmbInterface : public DynamicLibrary {
  public:
    // (Re)opens the library and looks up all 30 loadable symbols; 1 when every one was
    // found, else 0. Every lookup is made even after one failed.
    int LoadFunctionTable();
    // Why the last LoadFunctionTable returned 0 (the file that could not be opened and the
    // loader's reason, or the operations the library lacks); empty after a success.
    const std::string& LoadFailure() const { return loadFailure; }

    // The slots in the order of the library's operation list; the third is a slot that
    // nothing loads or calls.
#define XRB_IPMB_SLOT(name) xrb_##name##_fn name = nullptr;
#define XRB_IPMB_RESERVED_SLOT() void* reserved = nullptr;
    XRBIPMB_OPERATIONS(XRB_IPMB_SLOT, XRB_IPMB_RESERVED_SLOT)
#undef XRB_IPMB_SLOT
#undef XRB_IPMB_RESERVED_SLOT

  private:
    std::string loadFailure;
};
