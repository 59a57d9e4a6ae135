// Decimal prefix conversion of run request settings and prompt answers.
#include "test/run_settings.h"

#include <cctype>
#include <climits>
#include <cstdlib>

// Turns request text into int settings: strtoll takes the leading number, then the clamp brings it
// into int range, so "99999999999" becomes INT_MAX.
int DecimalPrefix(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int RetryCount(const std::string& text) {
    // The cast keeps isdigit defined for bytes above 127; "-3" and " 3" both give 1.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return 1;
    return DecimalPrefix(text);
}
