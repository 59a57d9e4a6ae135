// A numeric parameter expression (operator input) through NumericParameter<int>::SetValue.
// The first byte picks the range; the rest is the text. Besides sanitizer findings, an
// accepted value that breaks the parameter's own promise (inside the range, and 0 only from
// the text "0") is reported as a crash.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "test/numeric_parameter.h"
#include "vex/errors.h"

namespace {

struct Range {
    int defaultValue, min, max;
};

constexpr Range kRanges[] = {
    {0, 0, 10}, {0, INT_MIN, INT_MAX}, {5, 5, 5}, {0, -100, 100}, {1, 0, 2000}, {7, 0, 0},
};

[[noreturn]] void Broken(const char* what, const std::string& text, int value) {
    std::fprintf(stderr, "numeric parameter: %s: text '%s' gave %d\n", what, text.c_str(), value);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 512)
        return 0;
    const Range& range = kRanges[data[0] % (sizeof kRanges / sizeof kRanges[0])];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    NumericParameter<int> parameter;
    parameter.Set("n", "N", "number", range.defaultValue, range.min, range.max);
    try {
        parameter.SetValue(text);
    } catch (const VexWarning&) {
        return 0;  // a rejection is an answer
    }
    const int value = parameter.GetValue();
    if (text.empty()) {
        if (value != range.defaultValue)
            Broken("empty text is not the default", text, value);
        return 0;
    }
    if (value < range.min)
        Broken("accepted below the minimum", text, value);
    if (range.max > range.min && value > range.max)
        Broken("accepted above the maximum", text, value);
    if (value == 0 && text != "0")
        Broken("accepted 0 from another text", text, value);
    return 0;
}
