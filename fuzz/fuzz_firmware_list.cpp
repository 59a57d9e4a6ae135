// The firmware validation test's list file: the input is written to the file that the run's
// "firmwareFileName" names, and the test runs on the identified default rack for a blade
// enclosure and for a chassis number that the list may or may not mention.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {
std::string listPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    listPath = fuzz::TempPath("firmware-list.xml");
    fuzz::StartOnDefaultRack();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384 || !fuzz::WriteFile(listPath, data, size))
        return 0;
    for (const char* chassis : {"0", "2"}) {
        fuzz::Execute(std::string("<runTest device=\"rack0\" test=\"firmwareValidationTest\" "
                                  "retries=\"0\" chassisNo=\"") +
                      chassis + "\" firmwareFileName=\"" + fuzz::AttributeText(listPath) + "\"/>");
    }
    return 0;
}
