// A state file through Initialize: the input is the file named by "persistentFilename".
// Whatever is restored then answers a catalogue and the runs of the tests that read the
// restored navigator cache and parameters, is saved again, and that saved file is restored
// once more, so a restored graph must also survive being written and read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

std::string statePath;
std::string resavedPath;

std::string Configuration(const std::string& path) {
    return "<config component=\"vorlan_fuzz\" persistentFilename=\"" + fuzz::AttributeText(path) +
           "\"/>";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseSimulator();
    statePath = fuzz::TempPath("state.bin");
    resavedPath = fuzz::TempPath("resaved.bin");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000 || !fuzz::WriteFile(statePath, data, size))
        return 0;
    std::remove(resavedPath.c_str());
    fuzz::Component().Initialize(Configuration(statePath).c_str());
    fuzz::RegisterCallback(&fuzz::Replies::Callback);
    fuzz::Execute("<catalog/>");
    for (const char* test : {"firmwareValidationTest", "serialNumberFormatTest",
                             "chassisPowerZoneTest", "NoFaultsFoundTest"}) {
        fuzz::Execute(std::string("<runTest device=\"rack0\" retries=\"0\" test=\"") + test +
                      "\"/>");
    }
    fuzz::Component().Uninitialize(Configuration(resavedPath).c_str());
    fuzz::Component().Initialize(Configuration(resavedPath).c_str());
    fuzz::Component().Uninitialize(nullptr);
    return 0;
}
