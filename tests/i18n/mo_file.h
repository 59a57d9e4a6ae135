// Test catalogues: the bytes of a compiled catalogue (.mo) built from source/translation
// pairs, and a folder laid out as the translator searches it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace i18ntest {

struct MoEntry {
    std::string source;
    std::string translation;
};

inline const char kUtf8Header[] = "Content-Type: text/plain; charset=UTF-8\n";

// A catalogue in the layout msgfmt writes (header, both string tables, no hash table), the
// header entry first.
inline std::string MoFile(std::vector<MoEntry> entries, bool bigEndian = false,
                          const std::string& header = kUtf8Header) {
    entries.insert(entries.begin(), MoEntry{"", header});
    std::string bytes;
    auto word = [&bytes, bigEndian](uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            bytes += static_cast<char>((value >> shift) & 0xFF);
        }
    };
    const uint32_t count = static_cast<uint32_t>(entries.size());
    const uint32_t sources = 28;
    const uint32_t translations = sources + 8 * count;
    uint32_t next = translations + 8 * count;
    word(0x950412de);
    word(0);
    word(count);
    word(sources);
    word(translations);
    word(0);
    word(next);
    std::string strings;
    std::vector<uint32_t> sourceTable;
    std::vector<uint32_t> translationTable;
    for (int pass = 0; pass < 2; ++pass) {
        for (const MoEntry& entry : entries) {
            const std::string& text = pass == 0 ? entry.source : entry.translation;
            (pass == 0 ? sourceTable : translationTable).push_back(text.size());
            (pass == 0 ? sourceTable : translationTable).push_back(next);
            strings += text;
            strings += '\0';
            next += static_cast<uint32_t>(text.size() + 1);
        }
    }
    for (uint32_t value : sourceTable)
        word(value);
    for (uint32_t value : translationTable)
        word(value);
    return bytes + strings;
}

// A catalogue folder of its own, named to the translator through VEX_LOCALEDIR while it lives.
class LocaleDir {
  public:
    LocaleDir() { setenv("VEX_LOCALEDIR", dir.Path().c_str(), 1); }
    ~LocaleDir() { unsetenv("VEX_LOCALEDIR"); }

    // Writes LANGUAGE/LC_MESSAGES/NAME.mo.
    void Put(const std::string& language, const std::string& name, const std::string& bytes) const {
        const std::filesystem::path folder =
            std::filesystem::path(dir.Path()) / language / "LC_MESSAGES";
        std::filesystem::create_directories(folder);
        support::WriteText(folder / (name + ".mo"), bytes);
    }

  private:
    const support::TempDir dir;
};

}  // namespace i18ntest
