// The component's C interface as the host reaches it: the library loaded with dlopen
// (RTLD_NOW | RTLD_LOCAL) from the build folder and its functions found by name.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "vorlan/vorlan.h"

// Opens the component's library once per process and keeps its C functions in a table of pointers.
// Get runs Load on its first call, and Load has Bind look up each function by name and record a
// test failure for a missing one. Tests call the pointers directly or use Execute and
// RegisterCallback, which pair a call with the function that frees its result.
struct ComponentApi {
    void (*Initialize)(const char*);
    void (*Uninitialize)(const char*);
    int (*IsInitialized)(void);
    char* (*ExecuteXMLCommand)(const char*);
    char* (*SetCallback)(VorlanEventCallback);
    void (*FreeLastExecuteXMLCommandResult)(void);
    void (*FreeLastSetCallbackResult)(void);
    void (*InitializeTCTranslator)(const char*);
    char* (*VorlanAllocReply)(const char*);

    static const ComponentApi& Get() {
        // Load runs once, even if several threads get here first. A failed load is kept too: later
        // calls return the same table without trying again.
        static const ComponentApi api = Load();
        return api;
    }

    // One command: its answer copied, the result given back.
    std::string Execute(const std::string& command) const {
        // The copy must come before the free, which takes the newest result. The pair therefore
        // fits only while no other thread obtains a result in between.
        std::string answer = ExecuteXMLCommand(command.c_str());
        FreeLastExecuteXMLCommandResult();
        return answer;
    }
    std::string RegisterCallback(VorlanEventCallback callback) const {
        std::string answer = SetCallback(callback);
        FreeLastSetCallbackResult();
        return answer;
    }

  private:
    template <typename F>
    static void Bind(void* handle, const char* name, F& slot) {
        slot = reinterpret_cast<F>(dlsym(handle, name));
        if (slot == nullptr)
            ADD_FAILURE() << "no symbol " << name;
    }
    static ComponentApi Load() {
        // The braces set each slot to null, so a failed dlopen returns null pointers, not garbage.
        ComponentApi api{};
        const std::string path = std::string(VORLAN_BUILD_DIR) + "/lib/libvorlan.so";
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            ADD_FAILURE() << dlerror();
            return api;
        }
        Bind(handle, "Initialize", api.Initialize);
        Bind(handle, "Uninitialize", api.Uninitialize);
        Bind(handle, "IsInitialized", api.IsInitialized);
        Bind(handle, "ExecuteXMLCommand", api.ExecuteXMLCommand);
        Bind(handle, "SetCallback", api.SetCallback);
        Bind(handle, "FreeLastExecuteXMLCommandResult", api.FreeLastExecuteXMLCommandResult);
        Bind(handle, "FreeLastSetCallbackResult", api.FreeLastSetCallbackResult);
        Bind(handle, "InitializeTCTranslator", api.InitializeTCTranslator);
        Bind(handle, "VorlanAllocReply", api.VorlanAllocReply);
        return api;
    }
};
