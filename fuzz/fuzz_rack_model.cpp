// The access library's records, by way of the simulator: the input is the rack model file
// (XRBIPMB_RACK) that the simulator serves, so every record the component reads (rack,
// chassis, names, FRU areas, health) is shaped by it. Each input is a fresh component that
// identifies the rack and runs the tests that read live records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"

namespace {
std::string modelPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseSimulator();
    modelPath = fuzz::TempPath("rack.xml");
    setenv("XRBIPMB_RACK", modelPath.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536 || !fuzz::WriteFile(modelPath, data, size))
        return 0;
    fuzz::Component().Initialize("<config component=\"vorlan_fuzz\"/>");
    fuzz::RegisterCallback(&fuzz::Replies::Callback);
    fuzz::Execute("<id/>");
    for (const char* test : {"NoFaultsFoundTest", "serialNumberFormatTest", "chassisPowerZoneTest",
                             "firmwareValidationTest"}) {
        fuzz::Execute(std::string("<runTest device=\"rack0\" retries=\"0\" test=\"") + test +
                      "\"/>");
    }
    fuzz::Component().Uninitialize(nullptr);
    return 0;
}
