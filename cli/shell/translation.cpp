/*
 * Turns the operator's language choice into the spelling the catalogues use, hands it to the
 * translator, and can later tell which catalogues are absent. UseLanguage writes the respelled
 * name back into the options, where NoticeMissingCatalogues reads it. The notice compares the
 * catalogues registered by then with those loaded, so it belongs after the last one has been
 * added.
 */
#include "shell/translation.h"

#include <cctype>
#include <cstdlib>

#include "shell/notice.h"

namespace {

// The host's own catalogues, which InitializeTCTranslator adds and no package of ours ships.
constexpr const char* kHostCatalogues[] = {"sdl", "vmlhw", "vmosi"};

bool IsHostCatalogue(const std::string& name) {
    for (const char* host : kHostCatalogues)
        if (name == host)
            return true;
    return false;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// A folder as the operator would write it: "a/bin/../share" is a/share (lexically, so a
// folder that does not exist reads well too).
std::string Tidied(const std::string& path) {
    // Works piece by piece: for "a/bin/../share" it keeps a and bin, ".." drops bin, and share
    // follows, giving a/share. Empty pieces and "." vanish; a ".." with nothing before it to drop
    // is kept, as in "../x".
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    std::string tidied = path.rfind('/', 0) == 0 ? "/" : "";
    for (const std::string& part : parts)
        tidied += (tidied.empty() || tidied == "/" ? "" : "/") + part;
    return tidied.empty() ? "." : tidied;
}

// The cast to unsigned char matters because toupper and tolower are undefined for negative values
// other than EOF, and a non-ASCII char can be negative.
std::string Cased(std::string text, int (*change)(int)) {
    for (char& c : text)
        c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string CatalogueLanguageName(const std::string& tag) {
    // For "de-de.UTF-8" the head is "de-de" and the tail ".UTF-8"; the split at "-" gives de and
    // DE, so the result is de_DE.UTF-8.
    const size_t end = tag.find_first_of(".@");
    const std::string head = tag.substr(0, end);
    const std::string tail = end == std::string::npos ? "" : tag.substr(end);
    const std::string upper = Cased(head, std::toupper);
    if (upper == "C" || upper == "POSIX")
        return upper + tail;
    const size_t split = head.find_first_of("_-");
    const std::string language = Cased(head.substr(0, split), std::tolower);
    if (split == std::string::npos)
        return language + tail;
    return language + "_" + Cased(head.substr(split + 1), std::toupper) + tail;
}

bool IsSourceLanguage(const std::string& language) {
    // The codeset or modifier is cut first, so "en_GB.UTF-8" counts as English, while "eng" does
    // not match.
    const std::string head = language.substr(0, language.find_first_of(".@"));
    return head.empty() || head == "C" || head == "POSIX" || head == "en" ||
           head.rfind("en_", 0) == 0;
}

void UseLanguage(Options& options) {
    if (!options.hasLanguage) {
        const char* chosen = std::getenv("VEXHOST_LANG");
        // An empty variable counts as unset: hasLanguage stays false and the translator is left
        // alone.
        if (chosen == nullptr || *chosen == '\0')
            return;
        options.hasLanguage = true;
        options.language = chosen;
    }
    options.language = CatalogueLanguageName(options.language);
    TranslatorInitialize(options.language.c_str(), false);
    TranslatorAddCatalog("vexhost");
}

void NoticeMissingCatalogues(const Options& options) {
    if (!options.hasLanguage || IsSourceLanguage(options.language))
        return;
    const std::vector<std::string> loaded = TranslatorLoadedCatalogs();
    std::vector<std::string> missing;
    // Counts the catalogues that are not the host's, so the notice can say "the texts" when all of
    // them are missing and "their texts" when only some are.
    size_t ours = 0;
    for (const std::string& name : TranslatorCatalogs()) {
        if (IsHostCatalogue(name))
            continue;
        ++ours;
        bool found = false;
        for (const std::string& have : loaded)
            found |= have == name;
        if (!found)
            missing.push_back(name);
    }
    if (missing.empty())
        return;
    const std::vector<std::string> variants = TranslatorLanguageVariants(options.language);
    if (variants.empty()) {
        Notice(
            "'%s' is not a language name (letters, digits and _.@- from a letter); the texts "
            "stay English\n",
            options.language.c_str());
        return;
    }
    std::vector<std::string> folders;
    for (const std::string& folder : TranslatorCatalogFolders())
        folders.push_back(Tidied(folder));
    Notice("language '%s' has no catalogue for %s (looked for %s in %s); %s stay English\n",
           options.language.c_str(), Joined(missing).c_str(), Joined(variants).c_str(),
           Joined(folders).c_str(), missing.size() == ours ? "the texts" : "their texts");
}
