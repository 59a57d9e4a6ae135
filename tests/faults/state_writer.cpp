// Helper of the state file fault tests, loaded with the component the way the host loads it.
//   state_writer PATH once   a fresh component identifies the rack and is saved to PATH
//   state_writer PATH loop   restores the component from PATH and saves it back, forever
//                            (the test kills it at a random point, mid-write included)
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "vorlan/vorlan.h"

namespace {

template <typename F>
F Bind(void* handle, const char* name) {
    F function = reinterpret_cast<F>(dlsym(handle, name));
    if (function == nullptr) {
        std::fprintf(stderr, "state_writer: no symbol %s\n", name);
        std::exit(2);
    }
    return function;
}

char* IgnoreEvent(const char*) {
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: state_writer PATH once|loop\n");
        return 2;
    }
    const std::string library = std::string(VORLAN_BUILD_DIR) + "/lib/libvorlan.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "state_writer: %s\n", dlerror());
        return 2;
    }
    auto initialize = Bind<void (*)(const char*)>(handle, "Initialize");
    auto uninitialize = Bind<void (*)(const char*)>(handle, "Uninitialize");
    auto execute = Bind<char* (*)(const char*)>(handle, "ExecuteXMLCommand");
    auto freeResult = Bind<void (*)()>(handle, "FreeLastExecuteXMLCommandResult");
    auto setCallback = Bind<char* (*)(VorlanEventCallback)>(handle, "SetCallback");
    auto freeCallbackResult = Bind<void (*)()>(handle, "FreeLastSetCallbackResult");

    const std::string configuration =
        std::string("<configuration component=\"writer\" persistentFilename=\"") + argv[1] + "\"/>";
    if (std::strcmp(argv[2], "once") == 0) {
        std::remove(argv[1]);
        initialize(configuration.c_str());
        setCallback(&IgnoreEvent);
        freeCallbackResult();
        execute("<id/>");
        freeResult();
        uninitialize(configuration.c_str());
        return 0;
    }
    for (;;) {
        initialize(configuration.c_str());
        uninitialize(configuration.c_str());
    }
}
