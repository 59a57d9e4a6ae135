// vexhost's own operator texts (view labels, prompts, messages) in the language chosen by
// --lang or VEXHOST_LANG, from its catalogue "vexhost". Never from LANG: a script reads the
// same output on every server unless it asks for a language.
#pragma once

#include <string>

#include "shell/options.h"
#include "vex/translate.h"

// Marks a text that is translated later, through a table or a variable (xgettext -kN_).
constexpr const char* N_(const char* text) {
    return text;
}

// The text in the chosen language, or itself.
inline std::string Tr(const char* text) {
    return Translate(text);
}

// Takes VEXHOST_LANG when --lang was not given, chooses that language for the translator
// and adds vexhost's catalogue. Without either, texts stay as they are.
void UseLanguage(Options& options);
