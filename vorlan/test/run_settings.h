// How a run request's numeric settings read: the C library's decimal prefix conversion,
// held to the range of int so that an absurd number cannot overflow.
#pragma once

#include <string>

inline constexpr int kMaxRetries = 5;

// The leading decimal integer of text (white space and a sign allowed); 0 without digits;
// saturated at the limits of int.
int DecimalPrefix(const std::string& text);

// The retry count of a run request: the decimal prefix when the text starts with a digit,
// else 1.
int RetryCount(const std::string& text);
