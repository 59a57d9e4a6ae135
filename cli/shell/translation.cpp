#include "shell/translation.h"

#include <cstdlib>

void UseLanguage(Options& options) {
    if (!options.hasLanguage) {
        const char* chosen = std::getenv("VEXHOST_LANG");
        if (chosen == nullptr || *chosen == '\0')
            return;
        options.hasLanguage = true;
        options.language = chosen;
    }
    TranslatorInitialize(options.language.c_str(), false);
    TranslatorAddCatalog("vexhost");
}
