// A command document through ExecuteXMLCommand, on a component that has identified the
// simulator's default rack, with a host callback that answers every event and prompt with
// the input's replies (parts after a line "%%"; an empty part answers NULL).
// Commands that would only run long by request (many loops or retries) are left out, so a
// slow input means a real hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "vex/errors.h"
#include "vex/xml_object.h"

namespace {

bool RunsLongOnRequest(const std::string& command) {
    try {
        const XmlObject element(command);
        for (const char* name : {"loop", "retries"}) {
            const std::string value = element.GetAttributeValue(name, "");
            if (!value.empty() && std::atol(value.c_str()) > 2)
                return true;
        }
    } catch (const VexWarning&) {
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartOnDefaultRack();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192)
        return 0;
    fuzz::SplitInput input = fuzz::Split(data, size);
    if (RunsLongOnRequest(input.main))
        return 0;
    fuzz::Replies::Set(std::move(input.replies));
    fuzz::Execute(input.main);
    return 0;
}
