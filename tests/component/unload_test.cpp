// Unloading the component as a host does, with dlclose and without Uninitialize: the
// library leaves the process, nothing of it runs on, the host's services (which stay
// loaded, as in a real host) keep nothing of it, and a new load starts from nothing.
// This program links the host's services but not the component.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/simulator.h"
#include "vex/persist.h"
#include "vex/translate.h"
#include "vex/xml_object.h"
#include "vorlan/vorlan.h"

namespace {

const std::string kComponent = support::BuildPath("lib/libvorlan.so");

char* NoReply(const char*) {
    return nullptr;
}

// The component's C functions, bound in one load of the library.
struct Loaded {
    void* handle = dlopen(kComponent.c_str(), RTLD_NOW | RTLD_LOCAL);
    decltype(&::Initialize) initialize = Bind<decltype(&::Initialize)>("Initialize");
    decltype(&::Uninitialize) uninitialize = Bind<decltype(&::Uninitialize)>("Uninitialize");
    decltype(&::IsInitialized) isInitialized = Bind<decltype(&::IsInitialized)>("IsInitialized");
    decltype(&::ExecuteXMLCommand) execute =
        Bind<decltype(&::ExecuteXMLCommand)>("ExecuteXMLCommand");
    decltype(&::FreeLastExecuteXMLCommandResult) freeResult =
        Bind<decltype(&::FreeLastExecuteXMLCommandResult)>("FreeLastExecuteXMLCommandResult");
    decltype(&::SetCallback) setCallback = Bind<decltype(&::SetCallback)>("SetCallback");
    decltype(&::FreeLastSetCallbackResult) freeCallbackResult =
        Bind<decltype(&::FreeLastSetCallbackResult)>("FreeLastSetCallbackResult");

    template <typename F>
    F Bind(const char* name) {
        return handle != nullptr ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    }
    std::string Execute(const std::string& command) const {
        const std::string answer = execute(command.c_str());
        freeResult();
        return answer;
    }
    void Start(const std::string& configuration) const {
        initialize(configuration.c_str());
        setCallback(&NoReply);
        freeCallbackResult();
    }
    // Identifies the rack and runs a test; the run's state.
    std::string IdentifyAndRun() const {
        Execute("<id/>");
        return XmlObject(Execute("<runTest device=\"rack0\" test=\"chassisPowerZoneTest\" "
                                 "chassisNo=\"1\" chassisPowerZone=\"2\" retries=\"0\"/>"))
            .GetAttributeValue("currentState");
    }
};

bool Mapped(const std::string& fileName) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + fileName) != std::string::npos)
            return true;
    return false;
}

int ThreadCount() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

TEST(Unloading, DlcloseWithoutUninitializeUnloadsTheComponentAndANewLoadStartsFresh) {
    support::SimulatorSetup setup;
    setup.fullSpeed = true;
    support::UseSimulator(setup);
    const int threadsBefore = ThreadCount();
    {
        Loaded first;
        ASSERT_NE(first.handle, nullptr) << dlerror();
        first.Start("<configuration component=\"libvorlan.so\"/>");
        ASSERT_EQ(first.isInitialized(), 1);
        EXPECT_EQ(first.IdentifyAndRun(), "passed");
        ASSERT_EQ(dlclose(first.handle), 0);
    }

    EXPECT_EQ(dlopen(kComponent.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_FALSE(Mapped("libvorlan.so"));
    // The access library's dispatch client was stopped and nothing else was left running.
    EXPECT_EQ(ThreadCount(), threadsBefore);
    for (const char* name : {"RackTestComponent", "RackDevice", "CRackIpmb", "LedTest",
                             "ParameterList", "SearchDevice"})
        EXPECT_FALSE(PersistentClassRegistry::IsRegistered(name)) << name;
    const std::vector<std::string> catalogues = TranslatorCatalogs();
    EXPECT_EQ(std::find(catalogues.begin(), catalogues.end(), "vorlan"), catalogues.end());

    // A new load: no component until Initialize, then one that works and whose state file
    // round-trips through the registry the new load filled.
    const std::string statePath = support::TempPath("unload-state");
    const std::string withState =
        "<configuration component=\"libvorlan.so\" persistentFilename=\"" + statePath + "\"/>";
    Loaded second;
    ASSERT_NE(second.handle, nullptr) << dlerror();
    EXPECT_EQ(second.isInitialized(), 0);
    second.Start(withState);
    EXPECT_EQ(second.IdentifyAndRun(), "passed");
    second.uninitialize(withState.c_str());
    second.Start(withState);
    EXPECT_EQ(second.isInitialized(), 1);
    const std::string restored = second.Execute(
        "<runTest device=\"rack0\" test=\"firmwareValidationTest\" chassisNo=\"0\" "
        "retries=\"0\"/>");
    EXPECT_NE(restored.find("currentState=\"passed\""), std::string::npos) << restored;
    second.uninitialize(nullptr);
    EXPECT_EQ(dlclose(second.handle), 0);
    std::remove(statePath.c_str());
}

}  // namespace
