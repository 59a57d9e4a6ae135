/*
 * Fills a table of function pointers from a library opened at run time and wraps the calls whose
 * answers must be handed back. Load has to succeed before Execute or RegisterCallback, which call
 * straight through the slots it binds. LoadOrExit does that once and shares the result.
 */
#include "vorlan_loader/component_api.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace vorlan_loader {

bool ComponentApi::Load(const std::string& path, std::string* error) {
    std::string systemReason, missingFunction;
    return Load(path, error, &systemReason, &missingFunction);
}

bool ComponentApi::Load(const std::string& path, std::string* error, std::string* systemReason,
                        std::string* missingFunction) {
    *this = ComponentApi();
    systemReason->clear();
    missingFunction->clear();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror gives its message once and then returns null, so the pointer is kept for the
        // test and the copy.
        const char* reason = dlerror();
        *systemReason = reason != nullptr ? reason : "";
        *error = "cannot load the component " + path + ": " + *systemReason;
        return false;
    }
    // Binding goes into a local, so a missing required function leaves this object reset, not half
    // bound.
    ComponentApi bound;
    bound.handle = library;
#define VORLAN_LOADER_BIND(name, required)                                   \
    bound.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (bound.name == nullptr && (required)) {                               \
        *missingFunction = #name;                                            \
        *error = "the component has no " #name;                              \
        return false;                                                        \
    }
    // Expands in list order: if several required functions are absent, the first one is named.
    VORLAN_COMPONENT_FUNCTIONS(VORLAN_LOADER_BIND)
#undef VORLAN_LOADER_BIND
    *this = bound;
    return true;
}

void* ComponentApi::Symbol(const char* name) const {
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

std::string ComponentApi::Execute(const std::string& command) const {
    const char* answer = ExecuteXMLCommand(command.c_str());
    // Copied before the release below, which may invalidate the pointer; null becomes an empty
    // string.
    std::string copy = answer != nullptr ? answer : "";
    FreeLastExecuteXMLCommandResult();
    return copy;
}

std::string ComponentApi::RegisterCallback(VorlanEventCallback callback) const {
    const char* answer = SetCallback(callback);
    std::string copy = answer != nullptr ? answer : "";
    FreeLastSetCallbackResult();
    return copy;
}

const ComponentApi& LoadOrExit(const std::string& path) {
    // A local static is initialised once even when threads race here; the others wait.
    static const ComponentApi api = [&path] {
        ComponentApi loaded;
        std::string error;
        if (!loaded.Load(path, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
        return loaded;
    }();
    return api;
}

}  // namespace vorlan_loader
