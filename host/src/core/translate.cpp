// Message translation. No catalogue has entries yet, so every text translates to itself;
// the chosen language and the catalogue names are kept for when they do.
#include "vex/translate.h"

#include <mutex>
#include <shared_mutex>
#include <vector>

namespace {

struct TranslatorState {
    std::shared_mutex mutex;
    std::string language;
    std::vector<std::string> catalogs;
};

TranslatorState& State() {
    static TranslatorState state;
    return state;
}

}  // namespace

void TranslatorInitialize(const char* language, bool /*reserved*/) {
    TranslatorState& state = State();
    std::unique_lock<std::shared_mutex> lock(state.mutex);
    state.language = language ? language : "";
}

void TranslatorAddCatalog(const char* name) {
    if (name == nullptr)
        return;
    TranslatorState& state = State();
    std::unique_lock<std::shared_mutex> lock(state.mutex);
    for (const std::string& existing : state.catalogs)
        if (existing == name)
            return;
    state.catalogs.emplace_back(name);
}

std::string Translate(const std::string& text) {
    TranslatorState& state = State();
    std::shared_lock<std::shared_mutex> lock(state.mutex);
    return text;
}

std::string TranslatorLanguage() {
    TranslatorState& state = State();
    std::shared_lock<std::shared_mutex> lock(state.mutex);
    return state.language;
}

std::vector<std::string> TranslatorCatalogs() {
    TranslatorState& state = State();
    std::shared_lock<std::shared_mutex> lock(state.mutex);
    return state.catalogs;
}
