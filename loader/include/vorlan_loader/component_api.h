// The component's C interface as a host reaches it: the library loaded with dlopen
// (RTLD_NOW | RTLD_LOCAL) and each function found by name. The slots take their types from
// the declarations of vorlan.h and fru_tool.h, so a changed signature breaks the build here
// instead of a call at run time.
#pragma once

#include <string>

#include "vorlan/fru_tool.h"
#include "vorlan/vorlan.h"

// X(name, required): every function a host may find in the component. Without a required
// one the library is refused; an optional one that is missing leaves its slot null (a
// component of another make may lack it).
#define VORLAN_COMPONENT_FUNCTIONS(X)        \
    X(Initialize, true)                      \
    X(Uninitialize, true)                    \
    X(IsInitialized, true)                   \
    X(ExecuteXMLCommand, true)               \
    X(SetCallback, true)                     \
    X(FreeLastExecuteXMLCommandResult, true) \
    X(FreeLastSetCallbackResult, true)       \
    X(SetDataRepositoryProvider, false)      \
    X(InitializeTCTranslator, false)         \
    X(VorlanAllocReply, false)               \
    X(OpenDynamicLib, false)                 \
    X(GetFnAddress, false)                   \
    X(CloseDynamicLib, false)                \
    X(VorlanParseFruImage, false)            \
    X(VorlanFreeFruText, false)

namespace vorlan_loader {

struct ComponentApi {
#define VORLAN_LOADER_SLOT(name, required) decltype(&::name) name = nullptr;
    VORLAN_COMPONENT_FUNCTIONS(VORLAN_LOADER_SLOT)
#undef VORLAN_LOADER_SLOT

    // Loads the library at path and binds every slot; false, with the reason in *error
    // ("cannot load the component PATH: ..." or "the component has no NAME"), when the
    // library cannot be loaded or lacks a required function. The library is never unloaded:
    // the programs that use this loader keep one component for the whole process
    // (unloading is tested on its own, tests/component/unload_test.cpp).
    bool Load(const std::string& path, std::string* error);
    // The same, with the parts of the reason apart for a host that words it itself:
    // *systemReason is the dynamic loader's reason when the library cannot be loaded,
    // *missingFunction the required function it lacks (the other one is left empty).
    bool Load(const std::string& path, std::string* error, std::string* systemReason,
              std::string* missingFunction);

    // The address of any symbol of the loaded library, or null.
    void* Symbol(const char* name) const;

    // One command: its answer copied, the result given back.
    std::string Execute(const std::string& command) const;
    // Registers the callback; SetCallback's answer copied, its result given back.
    std::string RegisterCallback(VorlanEventCallback callback) const;

  private:
    void* handle = nullptr;
};

// For programs that cannot go on without the component (benchmarks, fuzz targets, test
// helpers): the library at path, loaded on the first call and kept for the process; when it
// cannot be loaded the reason goes to standard error and the process exits with status 2.
// Later calls return the same library whatever path they name.
const ComponentApi& LoadOrExit(const std::string& path);

}  // namespace vorlan_loader
