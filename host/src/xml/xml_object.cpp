// XmlObject: construction, attributes, children and searches.
#include "vex/xml_object.h"

#include <fstream>
#include <iterator>

#include "vex/errors.h"
#include "xml/xml_access.h"

// Holds an element's tag, attributes, content and child elements by value, and lets callers fill,
// query and search that tree. Text enters through Parse, which checks it, builds a separate tree
// and then replaces this element; LoadFromFile feeds a file's bytes into the same path. The
// searches share a few templates, so the const and non-const forms run the same code. They return
// pointers into the tree, not copies, so a result must not be used after the child list holding it
// has grown or been replaced.
XmlObject::XmlObject() = default;
XmlObject::XmlObject(const std::string& xmlText) {
    Parse(xmlText);
}
XmlObject::XmlObject(const char* xmlText) {
    // Building a std::string from a null pointer is undefined behaviour, so null is replaced
    // first.
    Parse(std::string(xmlText ? xmlText : ""));
}
XmlObject::XmlObject(const XmlObject&) = default;
XmlObject::XmlObject(XmlObject&&) noexcept = default;
XmlObject& XmlObject::operator=(const XmlObject&) = default;
XmlObject& XmlObject::operator=(XmlObject&&) noexcept = default;
XmlObject::~XmlObject() = default;

void XmlObject::Parse(const std::string& xmlText) {
    pugi::xml_document document;
    ParseDocumentOrThrow(document, xmlText.data(), xmlText.size());
    // Built aside so that a refused document leaves this element as it was.
    XmlObject parsed;
    // FromNode can still throw here, for excessive depth or a repeated attribute name. It copies
    // names and values into strings, so the tree outlives the local pugixml document.
    XmlObjectAccess::FromNode(parsed, RootElement(document));
    *this = std::move(parsed);
}

// Replacing a value keeps the attribute's place in the list, and a new name goes last;
// GetXmlString writes them in that order. The search before appending keeps names unique, which
// lets the lookups and RemoveAttribute stop at the first match.
void XmlObject::SetAttribute(const std::string& name, const std::string& value) {
    for (auto& attribute : attributes_) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    // Most elements get a few attributes: room for them at once rather than regrowing the
    // list from one.
    if (attributes_.capacity() == 0)
        attributes_.reserve(4);
    attributes_.emplace_back(name, value);
}

// The default stands in only for a missing attribute: one that is present with an empty value
// returns the empty value.
std::string XmlObject::GetAttributeValue(const std::string& name,
                                         const std::string& defaultValue) const {
    for (const auto& attribute : attributes_)
        if (attribute.first == name)
            return attribute.second;
    return defaultValue;
}

bool XmlObject::HasAttribute(const std::string& name) const {
    for (const auto& attribute : attributes_)
        if (attribute.first == name)
            return true;
    return false;
}

void XmlObject::RemoveAttribute(const std::string& name) {
    for (auto it = attributes_.begin(); it != attributes_.end(); ++it) {
        if (it->first == name) {
            // Erasing invalidates the iterator, so the loop must end here.
            attributes_.erase(it);
            return;
        }
    }
}

void XmlObject::AddObject(const XmlObject& child) {
    children_.push_back(child);
}

namespace {

// The property element's tag and attribute names, built once rather than per property.
struct PropertyNames {
    const std::string tag = "property";
    const std::string name = "name";
    const std::string caption = "caption";
    const std::string value = "value";
};

const PropertyNames& Names() {
    static const PropertyNames names;
    return names;
}

}  // namespace

void XmlObject::AddProperty(const std::string& name, const std::string& caption,
                            const std::string& value, int /*flags*/) {
    const PropertyNames& names = Names();
    // Built aside, so that texts taken from this element's own children are copied before the
    // child list can regrow.
    XmlObject property;
    property.tag_ = names.tag;
    property.attributes_.reserve(3);
    // Appended without SetAttribute's search, as the list is new and the three names differ.
    // Arguments a, b and c give name="a" caption="b" value="c".
    property.attributes_.emplace_back(names.name, name);
    property.attributes_.emplace_back(names.caption, caption);
    property.attributes_.emplace_back(names.value, value);
    children_.push_back(std::move(property));
}

namespace {

// An empty attribute name means that the tag alone decides; an empty tag is no wildcard and
// matches only tagless elements.
bool Matches(const XmlObject& object, const std::string& tag, const std::string& attribute) {
    return object.GetTag() == tag && (attribute.empty() || object.HasAttribute(attribute));
}

// Pre-order walk: the element itself, then each child's subtree in document order.
template <typename Object, typename Visit>
bool Walk(Object& object, Visit& visit) {
    // A true result from visit ends the whole walk, passed up through each level of the recursion.
    if (visit(object))
        return true;
    for (auto& child : object.GetObjects())
        if (Walk(child, visit))
            return true;
    return false;
}

// Object is deduced as XmlObject or const XmlObject, so a const tree yields only const pointers.
template <typename Object>
Object* FindFirst(Object& root, const std::string& tag, const std::string& attribute) {
    Object* found = nullptr;
    auto visit = [&](Object& object) {
        if (!Matches(object, tag, attribute))
            return false;
        found = &object;
        return true;
    };
    Walk(root, visit);
    return found;
}

template <typename Object>
std::vector<Object*> FindAll(Object& root, const std::string& tag, const std::string& attribute) {
    std::vector<Object*> found;
    auto visit = [&](Object& object) {
        if (Matches(object, tag, attribute))
            found.push_back(&object);
        // Never stops the walk, so matches nested inside other matches are collected too.
        return false;
    };
    Walk(root, visit);
    return found;
}

// Looks one level down only. With root r holding b and c, and b holding another c, this finds one
// c where FindAll finds two.
template <typename Object>
std::vector<Object*> FindChildren(Object& parent, const std::string& tag) {
    std::vector<Object*> found;
    for (auto& child : parent.GetObjects())
        if (child.GetTag() == tag)
            found.push_back(&child);
    return found;
}

}  // namespace

XmlObject* XmlObject::FindFirstMatch(const std::string& tag, const std::string& attribute) {
    return FindFirst(*this, tag, attribute);
}
const XmlObject* XmlObject::FindFirstMatch(const std::string& tag,
                                           const std::string& attribute) const {
    return FindFirst(*this, tag, attribute);
}
std::vector<XmlObject*> XmlObject::FindMatchingObjects(const std::string& tag,
                                                       const std::string& attribute) {
    return FindAll(*this, tag, attribute);
}
std::vector<const XmlObject*> XmlObject::FindMatchingObjects(const std::string& tag,
                                                             const std::string& attribute) const {
    return FindAll(*this, tag, attribute);
}
std::vector<XmlObject*> XmlObject::FindObjects(const std::string& tag) {
    return FindChildren(*this, tag);
}
std::vector<const XmlObject*> XmlObject::FindObjects(const std::string& tag) const {
    return FindChildren(*this, tag);
}

bool XmlObject::IsEmpty() const {
    return tag_.empty() && attributes_.empty() && content_.empty() && children_.empty();
}

bool XmlObject::LoadFromFile(const std::string& path, bool /*validate*/, bool /*keepWhitespace*/,
                             int /*maxSize*/) {
    *this = XmlObject();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    // Parse assigns only on success, so after a refused text the element stays as empty as the
    // reset above left it. Exceptions not derived from VexWarning pass through to the caller.
    try {
        Parse(text);
    } catch (const VexWarning&) {
        return false;
    }
    return true;
}
