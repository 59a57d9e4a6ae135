#include "report/html_text.h"

#include <vector>

#include "base/utf8.h"

namespace {

// The length of the character at text[i] that a page carries as it stands, or 0 when it
// is shown as U+FFFD: the rule of every document the parties write.
size_t KeptLength(const std::string& text, size_t i, size_t& taken) {
    const base::Utf8Character character = base::NextCharacter(
        reinterpret_cast<const unsigned char*>(text.data()) + i, text.size() - i);
    taken = character.length;
    return character.kept ? character.length : 0;
}

// Advance widths of DejaVu Sans Bold in hundredths of an em for ' ' to '~', rounded up.
const unsigned char kBoldWidths[95] = {
    35, 46,  53, 84, 70, 101, 88, 31,  46, 46, 53, 84, 38, 42,  38, 37, 70, 70,  70,
    70, 70,  70, 70, 70, 70,  70, 40,  40, 84, 84, 84, 59, 100, 78, 77, 74, 84,  69,
    69, 83,  84, 38, 38, 78,  64, 100, 84, 86, 74, 86, 78, 68,  71, 82, 78, 111, 78,
    73, 73,  46, 37, 46, 84,  50, 50,  68, 72, 60, 72, 68, 41,  72, 72, 35, 35,  67,
    35, 105, 72, 69, 72, 72,  50, 60,  48, 72, 66, 93, 65, 66,  59, 72, 37, 72,  84};
// Any other character: wider than the widest letter and than U+FFFD, which HtmlText puts
// in place of what is not text.
constexpr unsigned kOtherWidth = 115;

// Width in hundredths of an em of the character at text[i]; sets length to its bytes.
unsigned CharacterWidth(const std::string& text, size_t i, size_t& length) {
    if (KeptLength(text, i, length) == 0)
        return kOtherWidth;  // one U+FFFD
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (length == 1)
        return c >= 0x20 && c < 0x7F ? kBoldWidths[c - 0x20] : kOtherWidth;
    const std::string character = text.substr(i, length);
    if (character == "\xE2\x80\xA6")  // …
        return 100;
    if (character == "\xE2\x9A\xA0")  // ⚠, the report's fault mark
        return 90;
    if (character == kFirstStrongIsolate || character == kPopDirectionalIsolate)
        return 0;
    return kOtherWidth;
}

}  // namespace

double TextWidth(const std::string& text, double fontSize) {
    unsigned total = 0;
    for (size_t i = 0, length = 0; i < text.size(); i += length)
        total += CharacterWidth(text, i, length);
    return total * fontSize / 100;
}

std::string FitText(const std::string& text, double width, double fontSize) {
    // A text exactly as wide as the box fits, whatever the rounding: i386's x87 keeps more
    // precision in a computed width than in the given one.
    constexpr double kRoundingSlack = 1e-9;
    if (TextWidth(text, fontSize) <= width + kRoundingSlack)
        return text;
    const double room = width - TextWidth("\xE2\x80\xA6", fontSize);
    if (room < 0)
        return "";
    unsigned used = 0;
    size_t end = 0;
    for (size_t length = 0; end < text.size(); end += length) {
        const unsigned next = used + CharacterWidth(text, end, length);
        if (next * fontSize / 100 > room + kRoundingSlack)
            break;
        used = next;
    }
    return text.substr(0, end) + "\xE2\x80\xA6";
}

std::string HtmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t taken = 0;
        const size_t length = KeptLength(text, i, taken);
        if (length == 0) {
            out += base::kUtf8Replacement;
            i += taken;
            continue;
        }
        // C1 controls (U+0080 to U+009F, what FRU bytes 0x80 to 0x9F become as Latin-1)
        // are no more text than C0 controls.
        if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            out += base::kUtf8Replacement;
            i += 2;
            continue;
        }
        if (length > 1) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
                    out += base::kUtf8Replacement;
                else
                    out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

std::string Isolated(const std::string& text) {
    return kFirstStrongIsolate + text + kPopDirectionalIsolate;
}

std::string ShortText(const std::string& text, size_t maxCharacters) {
    // Offsets of the character starts (continuation bytes are 10xxxxxx).
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    if (starts.size() <= maxCharacters)
        return text;
    if (maxCharacters == 0)
        return "";
    return text.substr(0, starts[maxCharacters - 1]) + "\xE2\x80\xA6";
}
