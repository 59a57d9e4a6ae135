// vexhost's own operator texts (view labels, prompts, messages) in the language chosen by
// --lang or VEXHOST_LANG, from its catalogue "vexhost". Never from LANG: a script reads the
// same output on every server unless it asks for a language.
#pragma once

#include <string>
#include <vector>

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

// The usual spellings of a language tag as the catalogues name it: "de-DE" is de_DE, the
// language in lower case and the territory in upper case ("DE" is de, "de-de" de_DE); a
// codeset or modifier stays as written, and C and POSIX are themselves.
std::string CatalogueLanguageName(const std::string& tag);

// The language the texts are written in (en, en_US, C, POSIX, or none): it needs no catalogue.
bool IsSourceLanguage(const std::string& language);

// Takes VEXHOST_LANG when --lang was not given, chooses that language (spelled as the
// catalogues name it) for the translator and adds vexhost's catalogue. Without either, texts
// stay as they are.
void UseLanguage(Options& options);

// Once the component has added its catalogue: a notice (hidden by -q) when the chosen language
// lacks a catalogue of vexhost or of the component, naming the language and where it was
// looked for. In English, for there is no catalogue to say it in.
void NoticeMissingCatalogues(const Options& options);
