// Message translation on compiled message catalogues (.mo files).
//
// TranslatorInitialize chooses the language ("de", "de_DE", "de_DE.UTF-8"; a territory or
// codeset that has no catalogue falls back to the bare language); TranslatorAddCatalog adds
// a catalogue (a gettext domain) by name. Translate looks the text up in the added
// catalogues of the chosen language, in the order they were added, and returns the text
// itself when none has it, when no language is chosen or when the language is unknown. The
// language never comes from the environment's locale (LANG, LC_*, LANGUAGE).
//
// Catalogues are found as FOLDER/LANGUAGE/LC_MESSAGES/NAME.mo, FOLDER being $VEX_LOCALEDIR
// when set, then share/locale beside this library's folder (the build tree), then the
// installed locale folder (found relative to this library, then at its configured path). Every call
// may overlap any other on other threads.
#pragma once

#include <string>
#include <vector>

#include "vex/export.h"

VEX_EXPORT void TranslatorInitialize(const char* language, bool reserved = false);
VEX_EXPORT void TranslatorAddCatalog(const char* name);
// Removes a catalogue added by name (a component library being unloaded takes its own
// away); a name that was not added changes nothing.
VEX_EXPORT void TranslatorRemoveCatalog(const char* name);
VEX_EXPORT std::string Translate(const std::string& text);
// The source texts that the current catalogues translate to `translation`: a host that
// accepts an operator's answer in the source language as well maps captions back with it.
VEX_EXPORT std::vector<std::string> TranslationSources(const std::string& translation);
// The language chosen by TranslatorInitialize (empty when none).
VEX_EXPORT std::string TranslatorLanguage();
// The catalogue names added so far, in the order they were first added (duplicates once).
VEX_EXPORT std::vector<std::string> TranslatorCatalogs();
// Of those, the ones the chosen language has a usable catalogue of (one that was found and
// read), in the same order: a host tells the operator which texts stay in the source language.
VEX_EXPORT std::vector<std::string> TranslatorLoadedCatalogs();
// Where a language's catalogues are looked for: the language names tried, most specific first
// (none for a text that is not a language name), and the folders, in the order searched.
VEX_EXPORT std::vector<std::string> TranslatorLanguageVariants(const std::string& language);
VEX_EXPORT std::vector<std::string> TranslatorCatalogFolders();
