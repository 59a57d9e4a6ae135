// XmlObject: the host's XML element, a value tree of our own (tag, attributes in insertion
// order, text content, child elements). Every document the component exchanges with a host
// is one. Parsing uses pugixml; serialising is ours, with correct escaping.
//
// Rules callers rely on:
// - Parsing malformed text throws VexError("Malformed XML", "<what> at offset <n>").
//   No DTD or entity processing beyond XML's five predefined entities (and character refs).
// - An element without a tag serialises as its children alone, so a tagless container
//   added with AddObject contributes its children to the parent's text.
// - Attribute names are unique: SetAttribute and AddAttribute replace an existing value.
// - Parsing keeps CDATA as content and ignores whitespace-only text; an element's content is
//   its text children concatenated. Unknown entity references stay literal text.
// - Documents nested deeper than kMaxDepth elements are refused as malformed, so that the
//   recursive copy, search, serialisation and destruction of the tree cannot exhaust the stack.
// - Serialising escapes & < > " in attribute values (and tab, LF, CR as character references so
//   they survive attribute normalisation) and & < > in content (CR as &#13;). Characters that
//   XML 1.0 forbids even as references (control characters other than tab, LF and CR) are
//   dropped, so the output is always well-formed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vex/export.h"

namespace xml_detail {
// Blocks of the attribute allocator below: taken from and returned to this thread's cache
// when `bytes` is the size of a small attribute list, plain operator new/delete otherwise.
VEX_EXPORT void* AllocateAttributeBlock(size_t bytes);
VEX_EXPORT void FreeAttributeBlock(void* block, size_t bytes) noexcept;
// Destroys an attribute, keeping its value's buffer in this thread's pool of spare strings
// when it is of a size worth reusing (see XmlObject::SpareString): from kSpareCapacityMin
// bytes, below which allocating is cheap, to 256.
constexpr size_t kSpareCapacityMin = 64;
VEX_EXPORT void DestroyAttribute(std::pair<std::string, std::string>* attribute) noexcept;
}  // namespace xml_detail

// Storage of small attribute lists. Most elements carry a handful of attributes, and a tree is
// typically built and destroyed whole, many at a time: freeing dozens of same-size blocks
// overflows the allocator's per-thread cache, so that freeing them and allocating them again
// for the next tree take its slow paths. Lists of up to kSmallCount attributes therefore get
// one fixed-size block, kept for reuse in a cache of this thread (bounded; emptied at thread
// exit). Larger lists use operator new as usual. Likewise the buffers of destroyed attribute
// values are kept for builders that ask for XmlObject::SpareString. Stateless: any instance
// frees any block.
template <typename T>
class XmlAttributeAllocator {
  public:
    using value_type = T;
    using is_always_equal = std::true_type;
    static constexpr size_t kSmallCount = 4;

    XmlAttributeAllocator() noexcept = default;
    template <typename U>
    XmlAttributeAllocator(const XmlAttributeAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (count <= kSmallCount)
            return static_cast<T*>(xml_detail::AllocateAttributeBlock(kSmallCount * sizeof(T)));
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* block, size_t count) noexcept {
        if (count <= kSmallCount)
            xml_detail::FreeAttributeBlock(block, kSmallCount * sizeof(T));
        else
            std::allocator<T>().deallocate(block, count);
    }

    template <typename U>
    void destroy(U* element) noexcept {
        if constexpr (std::is_same_v<U, std::pair<std::string, std::string>>) {
            if (element->second.capacity() >= xml_detail::kSpareCapacityMin) {
                xml_detail::DestroyAttribute(element);
                return;
            }
        }
        element->~U();
    }

    template <typename U>
    bool operator==(const XmlAttributeAllocator<U>&) const noexcept {
        return true;
    }
    template <typename U>
    bool operator!=(const XmlAttributeAllocator<U>&) const noexcept {
        return false;
    }
};

class VEX_EXPORT XmlObject {
  public:
    static constexpr int kMaxDepth = 512;

    using Attribute = std::pair<std::string, std::string>;
    using AttributeList = std::vector<Attribute, XmlAttributeAllocator<Attribute>>;
    using ObjectList = std::vector<XmlObject>;
    using ObjectIterator = ObjectList::iterator;
    using ConstObjectIterator = ObjectList::const_iterator;

    XmlObject();
    // Parses XML text (the document's root element). Throws VexError when malformed.
    explicit XmlObject(const std::string& xmlText);
    explicit XmlObject(const char* xmlText);
    XmlObject(const XmlObject&);
    XmlObject(XmlObject&&) noexcept;
    XmlObject& operator=(const XmlObject&);
    XmlObject& operator=(XmlObject&&) noexcept;
    ~XmlObject();

    // Replaces this element by the root element of the text. Throws VexError when malformed.
    void Parse(const std::string& xmlText);

    void SetTag(const std::string& tag) { tag_ = tag; }
    void SetTag(std::string&& tag) { tag_ = std::move(tag); }
    const std::string& GetTag() const { return tag_; }
    void SetContent(const std::string& content) { content_ = content; }
    void SetContent(std::string&& content) { content_ = std::move(content); }
    const std::string& GetContent() const { return content_; }

    void SetAttribute(const std::string& name, const std::string& value);
    // Takes the value over instead of copying it.
    void SetAttribute(const std::string& name, std::string&& value);
    void SetAttribute(const std::string& name, const char* value) {
        SetAttribute(name, std::string(value ? value : ""));
    }
    // Writes an integer in the given base (10 or 16; 16 gives lower-case digits, no prefix;
    // a negative value gets a leading "-" in any base).
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
    void SetAttribute(const std::string& name, T value, int base) {
        SetAttribute(name, FormatInteger(static_cast<long long>(value), base));
    }
    void AddAttribute(const std::string& name, const std::string& value) {
        SetAttribute(name, value);
    }
    // Appends an attribute without looking for one of that name: for builders that know the
    // name is not there yet (a repeated name would break the uniqueness rule above).
    void AppendAttribute(const std::string& name, const std::string& value);
    void AppendAttribute(const std::string& name, std::string&& value);
    // Room for that many attributes or children in all, so that builders that know the
    // final count do not regrow the lists.
    void ReserveAttributes(size_t count) { attributes_.reserve(count); }
    void ReserveObjects(size_t count) { children_.reserve(count); }
    std::string GetAttributeValue(const std::string& name,
                                  const std::string& defaultValue = std::string()) const;
    bool HasAttribute(const std::string& name) const;
    void RemoveAttribute(const std::string& name);
    const AttributeList& GetAttributes() const { return attributes_; }

    // Appends a copy of child.
    void AddObject(const XmlObject& child);
    void AddObject(XmlObject&& child);
    // Appends the child <tag> with the given attributes, both taken over, and returns it: one
    // step for builders of many like elements (a hex dump's lines), which make the list in
    // place. The names must be distinct, and neither argument may live in this element's
    // children (the child list may regrow before they are moved).
    XmlObject& AppendChild(std::string&& tag, AttributeList&& attributes);
    // Appends <property name= caption= value=/>.
    void AddProperty(const std::string& name, const std::string& caption, const std::string& value,
                     int flags = 0);
    // Same, taking the three texts over instead of copying them.
    void AddProperty(std::string&& name, std::string&& caption, std::string&& value, int flags = 0);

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
    void AppendXmlString(std::string& out) const;

    static std::string FormatInteger(long long value, int base);
    // An empty string with room for `length` characters, in the buffer of a recently destroyed
    // attribute value of this thread when that one is large enough: builders that make many
    // long values (a hex dump) fill it instead of allocating each value anew.
    static std::string SpareString(size_t length);

  private:
    friend class XmlObjectAccess;  // the parser fills the members directly

    std::string tag_;
    AttributeList attributes_;
    std::string content_;
    ObjectList children_;
};
