// What the fuzz targets share: the environment the component needs (the simulator beside
// the program, no bus delay), private temporary files, the component's C interface with a
// host callback whose replies the input chooses, and the split of an input into a main
// part and those replies.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "vorlan_loader/component_api.h"

namespace fuzz {

// The folder of the running program (<build>/bin); empty when it cannot be found.
inline std::string ProgramFolder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    std::string text(path, static_cast<size_t>(length));
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? "" : text.substr(0, slash);
}

// The component's C interface, loaded from <build>/lib as a host loads it.
inline const vorlan_loader::ComponentApi& Component() {
    return vorlan_loader::LoadOrExit(ProgramFolder() + "/../lib/libvorlan.so");
}

// The component loads its access library by path: use the simulator built beside this
// program unless the caller chose another, and let the simulated bus run at full speed.
inline void UseSimulator() {
    if (std::getenv("XRBIPMB_LIBRARY") == nullptr) {
        const std::string library = ProgramFolder() + "/../lib/libxrbipmb.so";
        setenv("XRBIPMB_LIBRARY", library.c_str(), 1);
    }
    // Held open for the whole run: the component closes the library when its navigator
    // goes, and libFuzzer cannot follow an instrumented library that is unloaded.
    static void* const kept = dlopen(std::getenv("XRBIPMB_LIBRARY"), RTLD_NOW | RTLD_LOCAL);
    (void)kept;
    setenv("XRBIPMB_BUS_KBPS", "0", 1);
    unsetenv("XRBIPMB_EEPROM_DIR");
    unsetenv("XRBIPMB_STATS");
}

// A file path private to this process; the file is removed when the process ends.
inline std::string TempPath(const std::string& name) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && *folder ? folder : "/tmp") +
                       "/vorlan-fuzz-" + std::to_string(getpid()) + "-" + name;
    static std::vector<std::string> created;
    static std::mutex createdMutex;
    std::lock_guard<std::mutex> lock(createdMutex);
    if (created.empty()) {
        std::atexit([] {
            for (const std::string& p : created)
                std::remove(p.c_str());
        });
    }
    created.push_back(path);
    return path;
}

inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// One command through the C interface; the answer is copied and its result given back.
// VORLAN_FUZZ_ECHO=1 prints both, to see what a seed reaches.
inline std::string Execute(const std::string& command) {
    const std::string copy = Component().Execute(command);
    const char* echo = std::getenv("VORLAN_FUZZ_ECHO");
    if (echo != nullptr && *echo == '1') {
        std::fprintf(stderr, ">> %s\n<< %s\n", command.c_str(), copy.c_str());
    }
    return copy;
}

// The host callback. Prompts take the chosen replies in turn; every other event is answered
// with the first one (events ignore their replies, but the component must still take and
// free whatever comes back). An empty reply is answered with NULL, like a host with nothing
// to say.
class Replies {
  public:
    static void Set(std::vector<std::string> replies) {
        std::lock_guard<std::mutex> lock(mutex());
        list() = std::move(replies);
        next() = 0;
    }
    static char* Callback(const char* document) {
        std::lock_guard<std::mutex> lock(mutex());
        const char* echo = std::getenv("VORLAN_FUZZ_ECHO");
        if (echo != nullptr && *echo == '1')
            std::fprintf(stderr, "  event %s\n", document);
        if (list().empty())
            return nullptr;
        const bool prompt =
            document != nullptr && std::string(document).rfind("<diagPrompt", 0) == 0;
        const std::string& reply = prompt ? list()[next()++ % list().size()] : list().front();
        return reply.empty() ? nullptr : Component().VorlanAllocReply(reply.c_str());
    }

  private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& list() {
        static std::vector<std::string> l;
        return l;
    }
    static size_t& next() {
        static size_t n = 0;
        return n;
    }
};

inline void RegisterCallback(VorlanEventCallback callback) {
    Component().RegisterCallback(callback);
}

// The component as a host leaves it after start-up on the simulator's default rack:
// initialised, with the fuzzing callback registered and the rack identified. It is
// uninitialised when the fuzzer exits.
inline void StartOnDefaultRack() {
    UseSimulator();
    Component().Initialize("<config component=\"vorlan_fuzz\"/>");
    RegisterCallback(&Replies::Callback);
    Execute("<id/>");
    std::atexit([] { Component().Uninitialize(nullptr); });
}

// An input is a main part, then optionally callback replies, each introduced by a line
// that holds only "%%". Seeds stay readable text that way.
struct SplitInput {
    std::string main;
    std::vector<std::string> replies;
};

inline SplitInput Split(const uint8_t* data, size_t size) {
    static const std::string kSeparator = "\n%%\n";
    const std::string text(reinterpret_cast<const char*>(data), size);
    SplitInput result;
    size_t cut = text.find(kSeparator);
    result.main = text.substr(0, cut);
    while (cut != std::string::npos) {
        const size_t start = cut + kSeparator.size();
        cut = text.find(kSeparator, start);
        result.replies.push_back(text.substr(start, cut == std::string::npos ? cut : cut - start));
    }
    return result;
}

// Escapes text for a double-quoted XML attribute value.
inline std::string AttributeText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace fuzz
