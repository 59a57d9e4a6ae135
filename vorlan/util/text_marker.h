// N_ marks a text that reaches Translate later, through a table or a variable, so that the
// extraction of translatable texts (xgettext --keyword=N_) finds it. It changes nothing.
#pragma once

constexpr const char* N_(const char* text) {
    return text;
}
