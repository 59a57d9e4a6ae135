// Serialisation of XmlObject trees, with escaping that always yields well-formed XML 1.0.
#include <cstring>

#include "vex/xml_object.h"

namespace {

// What to do with each byte: 0 copy, 1 drop (XML 1.0 forbids it even as a reference),
// 2 replace by the entity or character reference of the table below.
enum Action : unsigned char { kCopy = 0, kDrop = 1, kEscape = 2 };

struct EscapeTable {
    Action content[256];
    Action attribute[256];
    EscapeTable() {
        for (int c = 0; c < 256; ++c) {
            Action a = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') ? kDrop : kCopy;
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

void AppendEscaped(std::string& out, const std::string& text, const Action* actions) {
    const char* data = text.data();
    size_t size = text.size();
    size_t runStart = 0;
    for (size_t i = 0; i < size; ++i) {
        Action action = actions[static_cast<unsigned char>(data[i])];
        if (action == kCopy)
            continue;
        out.append(data + runStart, i - runStart);
        if (action == kEscape)
            out.append(Replacement(static_cast<unsigned char>(data[i])));
        runStart = i + 1;
    }
    out.append(data + runStart, size - runStart);
}

}  // namespace

void XmlObject::AppendXmlString(std::string& out) const {
    const EscapeTable& table = Table();
    if (tag_.empty()) {
        // A tagless container stands for its children only.
        for (const XmlObject& child : children_)
            child.AppendXmlString(out);
        return;
    }
    out += '<';
    out += tag_;
    for (const Attribute& attribute : attributes_) {
        out += ' ';
        out += attribute.first;
        out += "=\"";
        AppendEscaped(out, attribute.second, table.attribute);
        out += '"';
    }
    if (content_.empty() && children_.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    AppendEscaped(out, content_, table.content);
    for (const XmlObject& child : children_)
        child.AppendXmlString(out);
    out += "</";
    out += tag_;
    out += '>';
}

std::string XmlObject::GetXmlString() const {
    std::string out;
    // A guess that avoids most regrowth: serialised text is rarely smaller than this.
    out.reserve(64 + content_.size() + 64 * children_.size());
    AppendXmlString(out);
    return out;
}
