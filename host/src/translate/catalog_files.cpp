#include "translate/catalog_files.h"

#include "base/bounded_read.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>

namespace {

// Far above any real catalogue (ours are a few kilobytes); a larger file is not read.
constexpr size_t kMaxCatalogBytes = 8 * 1024 * 1024;
constexpr size_t kMaxLanguageName = 64;

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The name becomes a folder name in a path, so "/" is refused anywhere and a leading "." too,
// which rules out "..". IsLetter compares ASCII ranges, so the result does not depend on the
// process locale.
bool IsLanguageName(const std::string& name) {
    if (name.empty() || name.size() > kMaxLanguageName || !IsLetter(name[0]))
        return false;
    for (char c : name)
        if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '.' && c != '@' && c != '-')
            return false;
    return true;
}

// Plain text work that does not touch the file system: "/a/b" gives "/a", and a bare "b" gives
// ".".
std::string Parent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The folder that holds this library, found through the loader.
std::string LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return Parent(info.dli_fname);
}

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::vector<std::string> LanguageVariants(const std::string& language) {
    if (!IsLanguageName(language))
        return {};
    std::string rest = language;
    std::string modifier;
    // The parts are cut from the right, each with its separator: "de_DE.UTF-8@euro" loses "@euro",
    // then ".UTF-8", then "_DE", leaving "de". Cutting the modifier first keeps a "." or "_"
    // inside it from being taken for another part.
    if (const size_t at = rest.find('@'); at != std::string::npos) {
        modifier = rest.substr(at);
        rest.resize(at);
    }
    std::string codeset;
    if (const size_t dot = rest.find('.'); dot != std::string::npos) {
        codeset = rest.substr(dot);
        rest.resize(dot);
    }
    std::string territory;
    if (const size_t underscore = rest.find('_'); underscore != std::string::npos) {
        territory = rest.substr(underscore);
        rest.resize(underscore);
    }
    const std::string& base = rest;
    std::vector<std::string> variants;
    // Missing parts are empty strings, so several combinations can be equal: plain "de" is offered
    // three times below and kept once.
    auto add = [&variants](const std::string& name) {
        for (const std::string& existing : variants)
            if (existing == name)
                return;
        variants.push_back(name);
    };
    if (!modifier.empty()) {
        add(base + territory + codeset + modifier);
        add(base + territory + modifier);
        add(base + modifier);
    }
    add(base + territory + codeset);
    add(base + territory);
    add(base);
    return variants;
}

std::vector<std::string> CatalogDirectoriesBeside(const std::string& library) {
    std::vector<std::string> folders;
    if (const char* chosen = secure_getenv("VEX_LOCALEDIR"); chosen != nullptr && *chosen != '\0')
        folders.emplace_back(chosen);
    if (!library.empty()) {
        // Installed, the library sits in the private folder lib/.../vorlan and the catalogues
        // at their place relative to it; in a build tree it sits in build/lib, where that
        // relative place lies outside the tree (a folder anyone may have made, in /tmp say),
        // so each layout looks only where its own catalogues are.
        const size_t slash = library.rfind('/');
        const bool installed = library.compare(slash == std::string::npos ? 0 : slash + 1,
                                               std::string::npos, "vorlan") == 0;
        if (installed)
            folders.push_back(library + "/" + VEX_LIBRARY_TO_LOCALEDIR);
        else
            folders.push_back(Parent(library) + "/share/locale");
    }
    folders.emplace_back(VEX_INSTALLED_LOCALEDIR);
    return folders;
}

std::vector<std::string> CatalogDirectories() {
    return CatalogDirectoriesBeside(LibraryFolder());
}

std::string FindCatalogFile(const std::string& language, const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.')
        return {};
    const std::vector<std::string> folders = CatalogDirectories();
    // Variants form the outer loop, so a specific one in the last folder wins over a general one
    // in the first: de_DE anywhere is preferred to de.
    for (const std::string& variant : LanguageVariants(language)) {
        for (const std::string& folder : folders) {
            std::string path = folder + "/" + variant + "/LC_MESSAGES/" + name + ".mo";
            if (IsRegularFile(path))
                return path;
        }
    }
    return {};
}

bool ReadCatalogFile(const std::string& path, std::string& bytes, std::string& problem) {
    switch (base::ReadFileUpTo(path, kMaxCatalogBytes, bytes)) {
        case base::BoundedRead::kRead:
            return true;
        case base::BoundedRead::kTooLarge:
            problem = "larger than a catalogue can be";
            return false;
        case base::BoundedRead::kUnreadable:
            break;
    }
    problem = "cannot be read";
    return false;
}
