// Message translation. Translate returns the text unchanged when no loaded catalogue has it.
#pragma once

#include <string>
#include <vector>

#include "vex/export.h"

VEX_EXPORT void TranslatorInitialize(const char* language, bool reserved = false);
VEX_EXPORT void TranslatorAddCatalog(const char* name);
VEX_EXPORT std::string Translate(const std::string& text);
// The language chosen by TranslatorInitialize (empty when none).
VEX_EXPORT std::string TranslatorLanguage();
// The catalogue names added so far, in the order they were first added (duplicates once).
VEX_EXPORT std::vector<std::string> TranslatorCatalogs();
