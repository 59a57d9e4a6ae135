// XmlObject: the host's XML element, a value tree of our own (tag, attributes in insertion
// order, text content, child elements). Every document the component exchanges with a host
// is one. Parsing uses pugixml; serialising is ours, with correct escaping.
//
// Rules callers rely on:
// - Parsing malformed text throws VexError("Malformed XML", "<what> at offset <n>").
//   No DTD or entity processing beyond XML's five predefined entities (and character refs).
//   Text must be UTF-8 of XML 1.0 characters: invalid UTF-8, an excluded character, a
//   reference to one (&#0;, a surrogate, above U+10FFFF) and a repeated attribute name are
//   malformed.
// - An element without a tag serialises as its children alone, so a tagless container
//   added with AddObject contributes its children to the parent's text.
// - Attribute names are unique: SetAttribute and AddAttribute replace an existing value.
// - Only what the host contract names is for the component; the rest (GetObjects, HasAttribute,
//   RemoveAttribute, Parse, ...) serves the host program and tests.
// - Parsing keeps CDATA as content and ignores whitespace-only text; an element's content is
//   its text children concatenated. Unknown entity references stay literal text.
// - Documents nested deeper than kMaxDepth elements are refused as malformed, so that the
//   recursive copy, search, serialisation and destruction of the tree cannot exhaust the stack.
// - Serialising escapes & < > " in attribute values (and tab, LF, CR as character references so
//   they survive attribute normalisation) and & < > in content (CR as &#13;). Characters that
//   XML 1.0 forbids even as references (control characters other than tab, LF and CR, U+FFFE,
//   U+FFFF) and each byte of an invalid UTF-8 sequence are written as U+FFFD, so the output
//   is always well-formed UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vex/export.h"

class VEX_EXPORT XmlObject {
  public:
    static constexpr int kMaxDepth = 512;

    using Attribute = std::pair<std::string, std::string>;
    using AttributeList = std::vector<Attribute>;
    using ObjectList = std::vector<XmlObject>;
    using ObjectIterator = ObjectList::iterator;
    using ConstObjectIterator = ObjectList::const_iterator;

    XmlObject();
    // Parses XML text (the document's root element). Throws VexError when malformed.
    explicit XmlObject(const std::string& xmlText);
    explicit XmlObject(const char* xmlText);
    XmlObject(const XmlObject&);
    XmlObject& operator=(const XmlObject&);
    // Moving is assumed of any host's element, as of any C++ value type; the host's contract
    // names copying and assignment only.
    XmlObject(XmlObject&&) noexcept;
    XmlObject& operator=(XmlObject&&) noexcept;
    ~XmlObject();

    // Replaces this element by the root element of the text. Throws VexError when malformed.
    void Parse(const std::string& xmlText);

    void SetTag(const std::string& tag) { tag_ = tag; }
    const std::string& GetTag() const { return tag_; }
    void SetContent(const std::string& content) { content_ = content; }
    const std::string& GetContent() const { return content_; }

    void SetAttribute(const std::string& name, const std::string& value);
    void SetAttribute(const std::string& name, const char* value) {
        SetAttribute(name, std::string(value ? value : ""));
    }
    // Writes an integer in the given base (10 or 16; 16 gives lower-case digits, no prefix;
    // a negative value gets a leading "-" in any base). Built here on SetAttribute(name, text),
    // so that a component calling it needs nothing else of this library.
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
    void SetAttribute(const std::string& name, T value, int base) {
        const unsigned radix = base == 16 ? 16 : 10;
        // The magnitude as unsigned, so the most negative value does not overflow.
        bool negative = false;
        if constexpr (std::is_signed_v<T>)
            negative = value < 0;
        unsigned long long magnitude = static_cast<unsigned long long>(value);
        if (negative)
            magnitude = 0ULL - magnitude;
        char digits[24];
        char* const end = digits + sizeof digits;
        char* p = end;
        do {
            *--p = "0123456789abcdef"[magnitude % radix];
            magnitude /= radix;
        } while (magnitude != 0);
        if (negative)
            *--p = '-';
        SetAttribute(name, std::string(p, end));
    }
    void AddAttribute(const std::string& name, const std::string& value) {
        SetAttribute(name, value);
    }
    std::string GetAttributeValue(const std::string& name,
                                  const std::string& defaultValue = std::string()) const;
    bool HasAttribute(const std::string& name) const;
    void RemoveAttribute(const std::string& name);
    const AttributeList& GetAttributes() const { return attributes_; }

    // Appends a copy of child.
    void AddObject(const XmlObject& child);
    // Appends <property name= caption= value=/>.
    void AddProperty(const std::string& name, const std::string& caption, const std::string& value,
                     int flags = 0);

    // First element with that tag in the tree (this element first, then its descendants in
    // document order), or null. A non-empty attribute name also requires that attribute.
    XmlObject* FindFirstMatch(const std::string& tag, const std::string& attribute = "");
    const XmlObject* FindFirstMatch(const std::string& tag,
                                    const std::string& attribute = "") const;
    // Every element with that tag in the tree, in document order (this element included).
    std::vector<XmlObject*> FindMatchingObjects(const std::string& tag,
                                                const std::string& attribute = "");
    std::vector<const XmlObject*> FindMatchingObjects(const std::string& tag,
                                                      const std::string& attribute = "") const;
    // Direct children with that tag, in order.
    std::vector<XmlObject*> FindObjects(const std::string& tag);
    std::vector<const XmlObject*> FindObjects(const std::string& tag) const;

    ObjectIterator BeginObjects() { return children_.begin(); }
    ObjectIterator EndObjects() { return children_.end(); }
    ConstObjectIterator BeginObjects() const { return children_.begin(); }
    ConstObjectIterator EndObjects() const { return children_.end(); }
    const ObjectList& GetObjects() const { return children_; }
    ObjectList& GetObjects() { return children_; }
    size_t GetObjectCount() const { return children_.size(); }
    void ClearObjects() { children_.clear(); }

    // True when there is no tag, no attribute, no content and no child.
    bool IsEmpty() const;

    // Loads the root element of an XML file. False (and this element left empty) when the
    // file cannot be read or is not well-formed. The flags are accepted for compatibility.
    bool LoadFromFile(const std::string& path, bool validate = false, bool keepWhitespace = false,
                      int maxSize = -1);

    std::string GetXmlString() const;

  private:
    friend class XmlObjectAccess;  // the parser and the serialiser use the members directly

    std::string tag_;
    AttributeList attributes_;
    std::string content_;
    ObjectList children_;
};
