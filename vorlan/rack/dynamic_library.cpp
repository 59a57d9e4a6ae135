// Run-time library loading: DynamicLibrary and the exported loading helpers.
#include "rack/dynamic_library.h"

#include <dlfcn.h>

#include <string>

#include "component/entry_points.h"
#include "vex/trace.h"
#include "vorlan/vorlan.h"

DynamicLibrary::~DynamicLibrary() {
    Close();
}

int DynamicLibrary::Open(const char* path) {
    void* opened = dlopen(path, RTLD_LAZY);
    if (opened == nullptr)
        return 0;
    // dlopen counts references: dropping the old handle after taking the new one keeps a
    // library that is opened again mapped, and leaves one reference per object.
    Close();
    handle = opened;
    return 1;
}

void DynamicLibrary::Close() {
    if (handle == nullptr)
        return;
    dlclose(handle);
    handle = nullptr;
}

void* DynamicLibrary::GetFunctionAddress(const char* name) const {
    if (handle == nullptr || name == nullptr)
        return nullptr;
    return dlsym(handle, name);
}

void* OpenDynamicLib(char* path) {
    void* handle = dlopen(path, RTLD_LAZY);
    if (handle == nullptr) {
        const char* why = dlerror();
        dbgprintf("%s\n", why ? why : "");
    }
    return handle;
}

void* GetFnAddress(void* handle, char* name) {
    if (handle == nullptr || name == nullptr)
        return nullptr;
    return dlsym(handle, name);
}

int CloseDynamicLib(void* handle) {
    if (handle == nullptr)
        return -1;
    return dlclose(handle);
}

std::string GetLibName(const char* path) {
    std::string name = path ? path : "";
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    if (name.compare(0, 3, "lib") == 0)
        name.erase(0, 3);
    size_t so = name.find(".so");
    if (so != std::string::npos)
        name.erase(so);
    return name;
}
