// One compiled message catalogue (the .mo format that msgfmt writes), read from untrusted
// bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct MoParseResult {
    bool ok = false;
    size_t offset = 0;    // where the reading failed
    std::string problem;  // empty when ok
};

class MoCatalog {
  public:
    // Replaces the entries with those of `bytes`. A malformed file leaves the catalogue empty;
    // a single entry that cannot be used safely (not UTF-8, or printf directives that differ
    // from its source's) is left out and the rest are kept.
    MoParseResult Parse(std::string_view bytes);

    // The translation of `text`, or null when the catalogue has none.
    const std::string* Find(const std::string& text) const;

    // Every source text whose translation is `translation`.
    std::vector<std::string> SourcesOf(const std::string& translation) const;

    size_t Size() const { return entries.size(); }
    // Source text to translation, for checks that look at every entry.
    const std::unordered_map<std::string, std::string>& Entries() const { return entries; }
    size_t Skipped() const { return skipped; }

  private:
    std::unordered_map<std::string, std::string> entries;
    size_t skipped = 0;
};

// The printf conversion directives of `text` in order ("%%" excluded), each reduced to what
// decides the argument it consumes: argument position, '*' width or precision, length
// modifier and conversion. Two texts can stand for each other as format strings exactly when
// these agree.
std::string PrintfSignature(std::string_view text);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool IsValidUtf8(std::string_view text);
