// Binding of the IPMB access library's operations by symbol name.
#include "rack/xrb_ipmb_interface.h"

#include <dlfcn.h>

#include <cstdlib>

#include "util/environment.h"
#include "vex/trace.h"

AccessLibraryChoice ChooseAccessLibrary() {
    const char* named = TrustedEnvironmentValue(kXrbIpmbPathVariable);
    if (named != nullptr)
        return {named, std::string(kXrbIpmbPathVariable) + " names it"};
    // TrustedEnvironmentValue gives nothing for three reasons; a reason names the one that held.
    const char* raw = std::getenv(kXrbIpmbPathVariable);
    const char* state = raw == nullptr ? "is not set"
                        : *raw == '\0' ? "is empty"
                                       : "is ignored, the process runs with raised privileges";
    return {kXrbIpmbDefaultPath,
            std::string("the default path: ") + kXrbIpmbPathVariable + " " + state};
}

namespace {
// Looks one symbol up into a slot; true when it was found.
template <typename Fn>
bool Bind(const DynamicLibrary& library, Fn& slot, const char* name) {
    slot = reinterpret_cast<Fn>(library.GetFunctionAddress(name));
    return slot != nullptr;
}

void AppendName(std::string& list, const char* name) {
    list += list.empty() ? "" : ", ";
    list += name;
}
}  // namespace

int XrbIpmbInterface::LoadFunctionTable() {
    const AccessLibraryChoice choice = ChooseAccessLibrary();
    loadFailure.clear();
    if (!Open(choice.path.c_str())) {
        const char* why = dlerror();
        dbgprintf("Cannot open %s (%s)\n", choice.path.c_str(), why ? why : "");
        loadFailure =
            "Cannot open " + choice.path + " (" + (why ? why : "") + "); " + choice.origin;
        return 0;
    }
    // Every lookup is made, so the table reflects the whole library even after a miss.
    std::string missing;
#define XRB_IPMB_BIND(name)        \
    if (!Bind(*this, name, #name)) \
        AppendName(missing, #name);
    XRBIPMB_OPERATIONS(XRB_IPMB_BIND, XRBIPMB_NO_SLOT)
#undef XRB_IPMB_BIND
    dbgprintf("stop_dispatch_client = %p\n", reinterpret_cast<void*>(stop_dispatch_client));
    if (missing.empty())
        return 1;
    loadFailure =
        choice.path + " lacks the access library operations " + missing + "; " + choice.origin;
    return 0;
}
