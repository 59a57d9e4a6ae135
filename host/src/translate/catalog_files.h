// Where the compiled catalogues of a language live, and reading one.
#pragma once

#include <string>
#include <vector>

// The names a language is looked up under, most specific first: "de_DE.UTF-8@euro" gives
// de_DE.UTF-8@euro, de_DE@euro, de@euro, de_DE.UTF-8, de_DE, de. Empty for an empty name
// and for one that is not a language name (only letters, digits and "_.@-", starting with a
// letter), so no name reaches outside the catalogue folders.
std::vector<std::string> LanguageVariants(const std::string& language);

// The folders searched, in order: $VEX_LOCALEDIR when set; then, for this library in its
// installed private folder (lib/.../vorlan), the locale folder at its installed place relative
// to it (any prefix or DESTDIR), and for a library anywhere else (the build tree's build/lib),
// share/locale beside its folder; then the configured locale folder.
std::vector<std::string> CatalogDirectories();
// The same for a library in the folder `library`.
std::vector<std::string> CatalogDirectoriesBeside(const std::string& library);

// DIR/VARIANT/LC_MESSAGES/NAME.mo for the first variant and folder where that file exists;
// empty when none does.
std::string FindCatalogFile(const std::string& language, const std::string& name);

// The bytes of a regular file of at most a few megabytes.
bool ReadCatalogFile(const std::string& path, std::string& bytes, std::string& problem);
