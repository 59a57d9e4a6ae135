// Helper of the state file fault tests, loaded with the component the way the host loads it.
//   state_writer PATH once   a fresh component identifies the rack and is saved to PATH
//   state_writer PATH loop   restores the component from PATH and saves it back, forever
//                            (the test kills it at a random point, mid-write included)
#include <cstdio>
#include <cstring>
#include <string>

#include "vorlan_loader/component_api.h"

namespace {

char* IgnoreEvent(const char*) {
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: state_writer PATH once|loop\n");
        return 2;
    }
    const vorlan_loader::ComponentApi& api =
        vorlan_loader::LoadOrExit(std::string(VORLAN_BUILD_DIR) + "/lib/libvorlan.so");

    const std::string configuration =
        std::string("<configuration component=\"writer\" persistentFilename=\"") + argv[1] + "\"/>";
    if (std::strcmp(argv[2], "once") == 0) {
        std::remove(argv[1]);
        api.Initialize(configuration.c_str());
        api.RegisterCallback(&IgnoreEvent);
        api.Execute("<id/>");
        api.Uninitialize(configuration.c_str());
        return 0;
    }
    for (;;) {
        api.Initialize(configuration.c_str());
        api.Uninitialize(configuration.c_str());
    }
}
