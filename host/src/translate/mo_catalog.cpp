// Reader of compiled message catalogues. Layout (all numbers 32-bit, in the byte order
// that the magic number shows): magic, revision, count N, offset of the source string
// table, offset of the translation table, hash table size and offset. Each table holds N
// (length, offset) pairs; the hash table is not needed because the entries go into a map.
//
// Nothing in the layout stops many entries from pointing at one long string. Each string is
// checked and copied, so the strings together may be no longer than the file (each with its
// NUL): msgfmt writes every string once, and the reader's memory and time stay bounded by
// the file's size.
#include "translate/mo_catalog.h"

#include <cstdint>

#include "base/little_endian.h"
#include "base/utf8.h"

namespace {

constexpr uint32_t kMagic = 0x950412deu;
constexpr uint32_t kMagicSwapped = 0xde120495u;
constexpr size_t kHeaderSize = 28;
constexpr size_t kTableEntrySize = 8;
// Major revisions 0 and 1 share the static tables; 1 only adds system-dependent strings
// (<inttypes.h> macros), which no catalogue of ours holds and which are skipped.
constexpr uint32_t kMaxMajorRevision = 1;
// msgfmt joins a context to its source with this byte; lookups here carry no context.
constexpr char kContextSeparator = '\x04';

class Reader {
  public:
    explicit Reader(std::string_view givenBytes) : bytes(givenBytes) {}

    bool ReadWord(size_t offset, uint32_t& value) const {
        if (offset > bytes.size() || bytes.size() - offset < 4)
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
        value = bigEndian ? (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) |
                                (uint32_t{p[2]} << 8) | uint32_t{p[3]}
                          : base::LoadLe32(p);
        return true;
    }

    // The string described by the table entry at `entryOffset`.
    bool ReadString(size_t entryOffset, std::string_view& text) const {
        uint32_t length = 0;
        uint32_t offset = 0;
        if (!ReadWord(entryOffset, length) || !ReadWord(entryOffset + 4, offset))
            return false;
        // Each string is followed by its NUL, which the length leaves out.
        if (offset >= bytes.size() || bytes.size() - offset <= length ||
            bytes[offset + length] != '\0')
            return false;
        text = bytes.substr(offset, length);
        return true;
    }

    bool TableFits(uint32_t offset, uint32_t count) const {
        const uint64_t end = uint64_t{offset} + uint64_t{count} * kTableEntrySize;
        return end <= bytes.size();
    }

    bool bigEndian = false;

  private:
    std::string_view bytes;
};

MoParseResult Failure(size_t offset, const char* problem) {
    MoParseResult result;
    result.offset = offset;
    result.problem = problem;
    return result;
}

// The charset named by a catalogue header ("Content-Type: text/plain; charset=UTF-8"),
// empty when the header names none.
std::string_view HeaderCharset(std::string_view header) {
    constexpr std::string_view kKey = "charset=";
    const size_t at = header.find(kKey);
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = header.substr(at + kKey.size());
    const size_t end = rest.find_first_of(" ;\n\r\t");
    return rest.substr(0, end);
}

bool IsUtf8Name(std::string_view charset) {
    std::string lower;
    for (char c : charset)
        if (c != '-' && c != '_')
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "utf8";
}

// The first form of a text: a plural entry holds its forms separated by NUL bytes.
std::string_view FirstForm(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string PrintfSignature(std::string_view text) {
    static constexpr std::string_view kFlags = "-+ #0'I";
    static constexpr std::string_view kLengths = "hlLqjzZt";
    std::string signature;
    size_t i = 0;
    while ((i = text.find('%', i)) != std::string_view::npos) {
        ++i;
        if (i < text.size() && text[i] == '%') {
            ++i;
            continue;
        }
        std::string directive = "%";
        // An argument position, "%2$s".
        size_t digits = i;
        while (digits < text.size() && IsDigit(text[digits]))
            ++digits;
        if (digits > i && digits < text.size() && text[digits] == '$') {
            directive.append(text.substr(i, digits + 1 - i));
            i = digits + 1;
        }
        while (i < text.size() && kFlags.find(text[i]) != std::string_view::npos)
            ++i;
        // Width and precision only consume an argument when given as '*'.
        for (int part = 0; part < 2; ++part) {
            if (part == 1) {
                if (i >= text.size() || text[i] != '.')
                    break;
                ++i;
            }
            if (i < text.size() && text[i] == '*') {
                directive += part == 0 ? "*" : ".*";
                ++i;
            }
            while (i < text.size() && IsDigit(text[i]))
                ++i;
        }
        while (i < text.size() && kLengths.find(text[i]) != std::string_view::npos)
            directive += text[i++];
        directive += i < text.size() ? text[i++] : '?';
        signature += directive;
    }
    return signature;
}

bool IsValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    uint32_t c = 0;
    while (i < text.size()) {
        const size_t length = base::DecodeUtf8(bytes + i, text.size() - i, c);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

MoParseResult MoCatalog::Parse(std::string_view bytes) {
    entries.clear();
    skipped = 0;
    Reader reader(bytes);
    uint32_t magic = 0;
    if (!reader.ReadWord(0, magic) || bytes.size() < kHeaderSize)
        return Failure(0, "too short for a catalogue header");
    if (magic == kMagicSwapped)
        reader.bigEndian = true;
    else if (magic != kMagic)
        return Failure(0, "not a compiled message catalogue");
    uint32_t revision = 0;
    uint32_t count = 0;
    uint32_t sources = 0;
    uint32_t translations = 0;
    reader.ReadWord(4, revision);
    reader.ReadWord(8, count);
    reader.ReadWord(12, sources);
    reader.ReadWord(16, translations);
    if ((revision >> 16) > kMaxMajorRevision)
        return Failure(4, "unknown catalogue revision");
    if (!reader.TableFits(sources, count))
        return Failure(12, "source table lies outside the file");
    if (!reader.TableFits(translations, count))
        return Failure(16, "translation table lies outside the file");

    std::unordered_map<std::string, std::string> read;
    // Bytes of the strings met so far, NULs included.
    uint64_t stringBytes = 0;
    for (uint32_t n = 0; n < count; ++n) {
        std::string_view source;
        std::string_view translation;
        const size_t sourceEntry = sources + size_t{n} * kTableEntrySize;
        const size_t translationEntry = translations + size_t{n} * kTableEntrySize;
        if (!reader.ReadString(sourceEntry, source))
            return Failure(sourceEntry, "source string lies outside the file");
        if (!reader.ReadString(translationEntry, translation))
            return Failure(translationEntry, "translation lies outside the file");
        stringBytes += uint64_t{source.size()} + translation.size() + 2;
        if (stringBytes > bytes.size())
            return Failure(sourceEntry, "strings overlap or add up to more than the file");
        if (source.empty()) {
            const std::string_view charset = HeaderCharset(translation);
            if (!charset.empty() && !IsUtf8Name(charset))
                return Failure(translationEntry, "catalogue is not in UTF-8");
            continue;
        }
        if (source.find(kContextSeparator) != std::string_view::npos)
            continue;
        source = FirstForm(source);
        translation = FirstForm(translation);
        if (translation.empty())
            continue;
        if (!IsValidUtf8(translation) || PrintfSignature(source) != PrintfSignature(translation)) {
            ++skipped;
            continue;
        }
        read.emplace(source, translation);
    }
    entries = std::move(read);
    MoParseResult result;
    result.ok = true;
    result.offset = bytes.size();
    return result;
}

const std::string* MoCatalog::Find(const std::string& text) const {
    const auto found = entries.find(text);
    return found == entries.end() ? nullptr : &found->second;
}

std::vector<std::string> MoCatalog::SourcesOf(const std::string& translation) const {
    std::vector<std::string> sources;
    for (const auto& [source, translated] : entries)
        if (translated == translation)
            sources.push_back(source);
    return sources;
}
