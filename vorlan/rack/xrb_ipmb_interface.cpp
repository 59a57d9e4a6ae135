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
    // Every lookup is made, so the table reflects the whole library even after a miss.
    bool all = true;
#define XRB_IPMB_BIND(name) all &= Bind(*this, name, #name);
    XRBIPMB_OPERATIONS(XRB_IPMB_BIND, XRBIPMB_NO_SLOT)
#undef XRB_IPMB_BIND
    dbgprintf("stop_dispatch_client = %p\n", reinterpret_cast<void*>(stop_dispatch_client));
    return all ? 1 : 0;
}
