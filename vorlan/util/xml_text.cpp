// UTF-8 checks of the component's outgoing XML text.
#include "util/xml_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/utf8.h"

namespace {

// True when the text is printable ASCII (and, when allowed, TAB, LF and CR) only.
bool PlainAscii(const std::string& text, bool whiteSpaceControls) {
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x80 ||
            (c < 0x20 && !(whiteSpaceControls && (c == '\t' || c == '\n' || c == '\r'))))
            return false;
    }
    return true;
}

// Appends the character at text[i] under the UTF-8 rule; answers the bytes it took.
size_t AppendUtf8Character(std::string& out, const std::string& text, size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
    const base::Utf8Character character = base::NextCharacter(p, text.size() - i);
    if (character.kept)
        out.append(text, i, character.length);
    else
        out += base::kUtf8Replacement;
    return character.length;
}

bool StartsWith(const std::string& text, size_t i, const char* prefix) {
    return text.compare(i, std::strlen(prefix), prefix) == 0;
}

}  // namespace

namespace xmltext {

std::string FromLatin1(std::string bytes) {
    if (PlainAscii(bytes, true))
        return bytes;
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (base::IsXmlChar(c)) {
            out += ch;
        } else {
            out += base::kUtf8Replacement;
        }
    }
    return out;
}

std::string FromUtf8(const std::string& text) {
    if (PlainAscii(text, true))
        return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();)
        i += AppendUtf8Character(out, text, i);
    return out;
}

std::string WellFormedDocument(const std::string& document) {
    if (PlainAscii(document, false))
        return document;
    enum class In { Content, Tag, Value, Comment, CData, Instruction };
    In state = In::Content;
    char quote = '"';
    std::string out;
    out.reserve(document.size() + 16);
    size_t i = 0;
    // The markup that opens or closes a section is copied whole, so that its characters are
    // not taken for others (the "?>" of an instruction for the end of a tag).
    auto copyMarkup = [&](const char* markup, In next) {
        out += markup;
        i += std::strlen(markup);
        state = next;
    };
    while (i < document.size()) {
        const char ch = document[i];
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
            i += AppendUtf8Character(out, document, i);
            continue;
        }
        switch (state) {
            case In::Content:
                if (ch == '<') {
                    if (StartsWith(document, i, "<!--"))
                        copyMarkup("<!--", In::Comment);
                    else if (StartsWith(document, i, "<![CDATA["))
                        copyMarkup("<![CDATA[", In::CData);
                    else if (StartsWith(document, i, "<?"))
                        copyMarkup("<?", In::Instruction);
                    else
                        copyMarkup("<", In::Tag);
                    continue;
                }
                break;
            case In::Tag:
                if (ch == '"' || ch == '\'') {
                    quote = ch;
                    state = In::Value;
                } else if (ch == '>') {
                    state = In::Content;
                }
                break;
            case In::Value:
                if (ch == quote) {
                    state = In::Tag;
                } else if (ch == '\t' || ch == '\n' || ch == '\r') {
                    out += ch == '\t' ? "&#9;" : ch == '\n' ? "&#10;" : "&#13;";
                    ++i;
                    continue;
                }
                break;
            case In::Comment:
                if (StartsWith(document, i, "-->")) {
                    copyMarkup("-->", In::Content);
                    continue;
                }
                break;
            case In::CData:
                if (StartsWith(document, i, "]]>")) {
                    copyMarkup("]]>", In::Content);
                    continue;
                }
                break;
            case In::Instruction:
                if (StartsWith(document, i, "?>")) {
                    copyMarkup("?>", In::Content);
                    continue;
                }
                break;
        }
        out += ch;
        ++i;
    }
    return out;
}

}  // namespace xmltext
