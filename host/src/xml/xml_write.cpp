// Serialisation of XmlObject trees, with escaping that always yields well-formed XML 1.0.
#include <cstdint>
#include <cstring>

#include "base/utf8.h"
#include "vex/xml_object.h"

namespace {

// What to do with each byte: copy it; replace it by U+FFFD (a control character XML 1.0
// forbids even as a reference: replaced rather than dropped, so that an unreadable character
// still shows); replace it by the entity or character reference of the table below; or, for
// a byte from 0x80, check the UTF-8 sequence it starts.
enum Action : unsigned char { kCopy = 0, kReplace = 1, kEscape = 2, kMultiByte = 3 };

struct EscapeTable {
    Action content[256];
    Action attribute[256];
    EscapeTable() {
        for (int c = 0; c < 256; ++c) {
            Action a = kCopy;
            if (c >= 0x80)
                a = kMultiByte;
            else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                a = kReplace;
            content[c] = a;
            attribute[c] = a;
        }
        for (unsigned char c : {'&', '<', '>', '\r'})
            content[c] = kEscape;
        for (unsigned char c : {'&', '<', '>', '"', '\t', '\n', '\r'})
            attribute[c] = kEscape;
    }
};

const EscapeTable& Table() {
    static const EscapeTable table;
    return table;
}

const char* Replacement(unsigned char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        // Literal tab, LF and CR would be turned into spaces (attributes) or LF (CR in text)
        // by the next parser; references keep them.
        case '\t':
            return "&#9;";
        case '\n':
            return "&#10;";
        case '\r':
            return "&#13;";
        default:
            return "";
    }
}

// Plain text is skipped a 64-bit word at a time: a word "may need escaping" when one of its
// bytes is a control character, one of & < > " or from 0x80 (every byte either table does
// not copy); such a word is then looked at byte by byte.
constexpr size_t kBlock = 8;

bool MayNeedEscaping(const char* block) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    uint64_t word;
    std::memcpy(&word, block, sizeof word);
    auto hasZeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHighBits; };
    const uint64_t below0x20 = (word - kOnes * 0x20) & ~word & kHighBits;
    return (below0x20 | (word & kHighBits) | hasZeroByte(word ^ (kOnes * '&')) |
            hasZeroByte(word ^ (kOnes * '<')) | hasZeroByte(word ^ (kOnes * '>')) |
            hasZeroByte(word ^ (kOnes * '"'))) != 0;
}

void AppendEscaped(std::string& out, const std::string& text, const Action* actions) {
    const char* data = text.data();
    const size_t size = text.size();
    size_t runStart = 0;
    size_t i = 0;
    while (i < size) {
        if (size - i >= kBlock && !MayNeedEscaping(data + i)) {
            i += kBlock;
            continue;
        }
        const size_t blockEnd = size - i >= kBlock ? i + kBlock : size;
        while (i < blockEnd) {
            const unsigned char c = static_cast<unsigned char>(data[i]);
            const Action action = actions[c];
            if (action == kCopy) {
                ++i;
                continue;
            }
            size_t taken = 1;
            const char* replacement = nullptr;
            if (action == kMultiByte) {
                uint32_t character = 0;
                taken = base::DecodeUtf8(reinterpret_cast<const unsigned char*>(data) + i, size - i,
                                         character);
                if (taken != 0 && base::IsXmlChar(character)) {
                    i += taken;  // may pass the block's end: the scan goes on from there
                    continue;
                }
                // Each byte of an invalid sequence becomes one U+FFFD.
                if (taken == 0)
                    taken = 1;
                replacement = base::kUtf8Replacement;
            } else {
                replacement = action == kReplace ? base::kUtf8Replacement : Replacement(c);
            }
            out.append(data + runStart, i - runStart);
            out.append(replacement);
            i += taken;
            runStart = i;
        }
    }
    out.append(data + runStart, size - runStart);
}

void AppendElement(std::string& out, const XmlObject& element, const EscapeTable& table) {
    if (element.GetTag().empty()) {
        // A tagless container stands for its children only.
        for (const XmlObject& child : element.GetObjects())
            AppendElement(out, child, table);
        return;
    }
    out += '<';
    out += element.GetTag();
    for (const XmlObject::Attribute& attribute : element.GetAttributes()) {
        out += ' ';
        out += attribute.first;
        out += "=\"";
        AppendEscaped(out, attribute.second, table.attribute);
        out += '"';
    }
    if (element.GetContent().empty() && element.GetObjectCount() == 0) {
        out += "/>";
        return;
    }
    out += '>';
    AppendEscaped(out, element.GetContent(), table.content);
    for (const XmlObject& child : element.GetObjects())
        AppendElement(out, child, table);
    out += "</";
    out += element.GetTag();
    out += '>';
}

}  // namespace

std::string XmlObject::GetXmlString() const {
    std::string out;
    // A guess that avoids most regrowth: serialised text is rarely smaller than this.
    out.reserve(64 + content_.size() + 64 * children_.size());
    AppendElement(out, *this, Table());
    return out;
}
