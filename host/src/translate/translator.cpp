// Message translation on compiled catalogues, without the C library's gettext: that one
// takes the language from process-wide state (the locale, LANGUAGE) that other threads of a
// host use, and needs a generated locale that a fresh machine lacks.
//
// The chosen language and the added catalogue names make one immutable snapshot of loaded
// catalogues. A change builds a new snapshot and swaps it in; Translate takes the current
// one under a shared lock and looks up in it, so a switch never disturbs a lookup in flight.
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "translate/catalog_files.h"
#include "translate/mo_catalog.h"
#include "vex/trace.h"
#include "vex/translate.h"

namespace {

struct Snapshot {
    // In the order the catalogue names were added; the first that has a text wins.
    std::vector<MoCatalog> catalogs;
    std::vector<std::string> loadedNames;  // the name of each of catalogs
};

struct TranslatorState {
    std::shared_mutex mutex;  // guards every member
    std::string language;
    std::vector<std::string> names;
    std::shared_ptr<const Snapshot> snapshot = std::make_shared<Snapshot>();
};

// Never destroyed: a library that removes its catalogue at the process's exit finds the state
// still there whatever the order of destruction.
TranslatorState& State() {
    static TranslatorState* state = new TranslatorState;
    return *state;
}

std::shared_ptr<const Snapshot> LoadSnapshot(const std::string& language,
                                             const std::vector<std::string>& names) {
    auto snapshot = std::make_shared<Snapshot>();
    for (const std::string& name : names) {
        const std::string path = FindCatalogFile(language, name);
        if (path.empty())
            continue;
        MoCatalog catalog;
        std::string problem;
        std::string bytes;
        if (!ReadCatalogFile(path, bytes, problem)) {
            dbgprintf("translation catalogue %s ignored: %s\n", path.c_str(), problem.c_str());
            continue;
        }
        const MoParseResult result = catalog.Parse(bytes);
        if (!result.ok) {
            dbgprintf("translation catalogue %s ignored: %s at byte %zu\n", path.c_str(),
                      result.problem.c_str(), result.offset);
            continue;
        }
        if (catalog.Skipped() != 0)
            dbgprintf("translation catalogue %s: %zu unsafe entries left out\n", path.c_str(),
                      catalog.Skipped());
        snapshot->catalogs.push_back(std::move(catalog));
        snapshot->loadedNames.push_back(name);
    }
    return snapshot;
}

// Rebuilds the snapshot for the state's language and names; the caller holds the lock.
void Reload(TranslatorState& state) {
    state.snapshot = LoadSnapshot(state.language, state.names);
}

std::shared_ptr<const Snapshot> CurrentSnapshot() {
    TranslatorState& state = State();
    std::shared_lock<std::shared_mutex> lock(state.mutex);
    return state.snapshot;
}

}  // namespace

void TranslatorInitialize(const char* language, bool /*reserved*/) {
    TranslatorState& state = State();
    std::unique_lock<std::shared_mutex> lock(state.mutex);
    state.language = language ? language : "";
    Reload(state);
}

void TranslatorAddCatalog(const char* name) {
    if (name == nullptr)
        return;
    TranslatorState& state = State();
    std::unique_lock<std::shared_mutex> lock(state.mutex);
    for (const std::string& existing : state.names)
        if (existing == name)
            return;
    state.names.emplace_back(name);
    Reload(state);
}

void TranslatorRemoveCatalog(const char* name) {
    if (name == nullptr)
        return;
    TranslatorState& state = State();
    std::unique_lock<std::shared_mutex> lock(state.mutex);
    for (auto it = state.names.begin(); it != state.names.end(); ++it) {
        if (*it == name) {
            state.names.erase(it);
            Reload(state);
            return;
        }
    }
}

std::string Translate(const std::string& text) {
    const std::shared_ptr<const Snapshot> snapshot = CurrentSnapshot();
    for (const MoCatalog& catalog : snapshot->catalogs)
        if (const std::string* found = catalog.Find(text))
            return *found;
    return text;
}

std::vector<std::string> TranslationSources(const std::string& translation) {
    const std::shared_ptr<const Snapshot> snapshot = CurrentSnapshot();
    std::vector<std::string> sources;
    for (const MoCatalog& catalog : snapshot->catalogs)
        for (std::string& source : catalog.SourcesOf(translation))
            sources.push_back(std::move(source));
    return sources;
}

std::string TranslatorLanguage() {
    TranslatorState& state = State();
    std::shared_lock<std::shared_mutex> lock(state.mutex);
    return state.language;
}

std::vector<std::string> TranslatorCatalogs() {
    TranslatorState& state = State();
    std::shared_lock<std::shared_mutex> lock(state.mutex);
    return state.names;
}

std::vector<std::string> TranslatorLoadedCatalogs() {
    return CurrentSnapshot()->loadedNames;
}

std::vector<std::string> TranslatorLanguageVariants(const std::string& language) {
    return LanguageVariants(language);
}

std::vector<std::string> TranslatorCatalogFolders() {
    return CatalogDirectories();
}
