// Parsing: pugixml does the lexing; the tree is copied into XmlObjects in one pass, with the
// child and attribute vectors reserved to their final size.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "xml/xml_access.h"

namespace {

// Up to this many attributes, comparing each with the earlier ones is quicker than hashing.
constexpr size_t kPairwiseAttributeLimit = 16;

void ThrowTooDeep(const pugi::xml_node& node) {
    throw VexError("Malformed XML",
                   strprintf("elements nested deeper than %d at offset %lld", XmlObject::kMaxDepth,
                             static_cast<long long>(node.offset_debug())));
}

bool IsText(pugi::xml_node_type type) {
    return type == pugi::node_pcdata || type == pugi::node_cdata;
}

[[noreturn]] void ThrowAt(const char* problem, size_t offset) {
    throw VexError("Malformed XML",
                   strprintf("%s at offset %lld", problem, static_cast<long long>(offset)));
}

bool StartsWith(const char* text, size_t size, size_t i, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return size - i >= length && std::memcmp(text + i, prefix, length) == 0;
}

// The value of the numeric character reference at text[i] ("&#" digits ";" or "&#x" hex
// digits ";"), or a value that is no character when it is not one.
uint32_t CharacterReference(const char* text, size_t size, size_t i) {
    constexpr uint32_t kNone = 0xFFFFFFFF;
    size_t p = i + 2;
    const bool hex = p < size && text[p] == 'x';
    if (hex)
        ++p;
    uint32_t value = 0;
    size_t digits = 0;
    for (; p < size && text[p] != ';'; ++p, ++digits) {
        const char c = text[p];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return kNone;
        value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
        if (value > 0x10FFFF)
            return kNone;  // and no overflow from more digits
    }
    return p < size && digits != 0 ? value : kNone;
}

// What pugixml lets through: text that is not UTF-8, characters XML 1.0 excludes, and
// numeric references to such characters (&#0; would cut the value, a surrogate or a value
// above U+10FFFF would make it invalid UTF-8). Comments, CDATA sections and processing
// instructions expand no references.
void CheckCharacters(const char* text, size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const char* closing = nullptr;  // end of the comment, CDATA section or instruction
    for (size_t i = 0; i < size;) {
        uint32_t c = 0;
        const size_t length = base::DecodeUtf8(bytes + i, size - i, c);
        if (length == 0)
            ThrowAt("Invalid UTF-8", i);
        if (!base::IsXmlChar(c))
            ThrowAt("Character not allowed in XML", i);
        if (closing != nullptr) {
            if (StartsWith(text, size, i, closing)) {
                i += std::strlen(closing);
                closing = nullptr;
                continue;
            }
        } else if (c == '<') {
            if (StartsWith(text, size, i, "<!--"))
                closing = "-->";
            else if (StartsWith(text, size, i, "<![CDATA["))
                closing = "]]>";
            else if (StartsWith(text, size, i, "<?"))
                closing = "?>";
        } else if (c == '&' && StartsWith(text, size, i, "&#")) {
            if (!base::IsXmlChar(CharacterReference(text, size, i)))
                ThrowAt("Reference to a character not allowed in XML", i);
        }
        i += length;
    }
}

}  // namespace

void XmlObjectAccess::FromNode(XmlObject& root, const pugi::xml_node& rootNode) {
    // Iterative depth-first copy: deep documents are refused by depth, not by the stack.
    struct Frame {
        XmlObject* object;
        pugi::xml_node node;
        int depth;
    };
    std::vector<Frame> pending;
    pending.push_back({&root, rootNode, 1});
    while (!pending.empty()) {
        Frame frame = pending.back();
        pending.pop_back();
        if (frame.depth > XmlObject::kMaxDepth)
            ThrowTooDeep(frame.node);

        XmlObject& out = *frame.object;
        out.tag_ = frame.node.name();

        size_t attributeCount = 0;
        for (pugi::xml_attribute a = frame.node.first_attribute(); a; a = a.next_attribute())
            ++attributeCount;
        out.attributes_.reserve(attributeCount);
        // pugixml keeps a repeated attribute name, which makes a document not well-formed.
        // Few attributes are compared pairwise; many go through a set, so an element of
        // 100,000 attributes costs as much as 100,000 elements of one.
        const bool hashed = attributeCount > kPairwiseAttributeLimit;
        std::unordered_set<std::string_view> seen;
        if (hashed)
            seen.reserve(attributeCount);
        for (pugi::xml_attribute a = frame.node.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name = a.name();
            bool repeated = false;
            if (hashed) {
                repeated = !seen.insert(name).second;
            } else {
                for (const auto& earlier : out.attributes_)
                    repeated = repeated || earlier.first == name;
            }
            if (repeated)
                throw VexError("Malformed XML",
                               strprintf("Duplicate attribute %s at offset %lld", a.name(),
                                         static_cast<long long>(frame.node.offset_debug())));
            out.attributes_.emplace_back(a.name(), a.value());
        }

        size_t elementCount = 0;
        size_t textCount = 0;
        for (pugi::xml_node c = frame.node.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element)
                ++elementCount;
            else if (IsText(c.type()))
                ++textCount;
        }
        if (textCount == 1) {
            for (pugi::xml_node c = frame.node.first_child(); c; c = c.next_sibling())
                if (IsText(c.type()))
                    out.content_ = c.value();
        } else if (textCount > 1) {
            for (pugi::xml_node c = frame.node.first_child(); c; c = c.next_sibling())
                if (IsText(c.type()))
                    out.content_ += c.value();
        }
        if (elementCount == 0)
            continue;
        out.children_.resize(elementCount);
        // Children are pushed in reverse so that they are filled in document order; the
        // vector is never resized again, so the pointers stay valid.
        size_t index = elementCount;
        for (pugi::xml_node c = frame.node.last_child(); c; c = c.previous_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            pending.push_back({&out.children_[--index], c, frame.depth + 1});
        }
    }
}

pugi::xml_node RootElement(const pugi::xml_document& document) {
    return document.document_element();
}

void ParseDocumentOrThrow(pugi::xml_document& document, const char* text, size_t size) {
    CheckCharacters(text, size);
    pugi::xml_parse_result result =
        document.load_buffer(text, size, kVexParseOptions, pugi::encoding_utf8);
    if (!result) {
        throw VexError("Malformed XML", strprintf("%s at offset %lld", result.description(),
                                                  static_cast<long long>(result.offset)));
    }
    // pugixml accepts fragments; a document has exactly one root element and no text
    // beside it.
    bool seenRoot = false;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        const char* problem = nullptr;
        if (node.type() == pugi::node_element) {
            if (seenRoot)
                problem = "More than one root element";
            seenRoot = true;
        } else if (IsText(node.type())) {
            problem = "Text outside the root element";
        }
        if (problem != nullptr)
            throw VexError("Malformed XML", strprintf("%s at offset %lld", problem,
                                                      static_cast<long long>(node.offset_debug())));
    }
    if (!seenRoot)
        throw VexError("Malformed XML", "No document element found at offset 0");
}
