// The FRU verify/update test's input file: the input is written to a file that the run's
// "inputFileName" names, and the test runs on the identified default rack, once verifying
// and once updating (so the write path of every accepted entry is taken too).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {
std::string inputPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    inputPath = fuzz::TempPath("fru-input.xml");
    fuzz::StartOnDefaultRack();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384 || !fuzz::WriteFile(inputPath, data, size))
        return 0;
    for (const char* option : {"verifyFRUdata", "updateFRUdata"}) {
        fuzz::Execute(
            std::string("<runTest device=\"rack0\" test=\"VerifyUpdateFruTest\" retries=\"0\" "
                        "options=\"") +
            option + "\" inputFileName=\"" + fuzz::AttributeText(inputPath) + "\"/>");
    }
    return 0;
}
