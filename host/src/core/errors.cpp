// The host's error objects and their XML form.
#include "vex/errors.h"

#include "vex/xml_object.h"
#include "vex/xmldef.h"

// Keeps a message, a detail text and two optional references, and renders them as one line of text
// or as an XML element. Errors derive from warnings and add no state here, so both share the same
// storage and rendering.
VexWarning::VexWarning(const std::string& message, const std::string& detail)
    : message_(message), detail_(detail) {}
VexWarning::~VexWarning() = default;

// Overwrites any earlier pair and returns the object itself, so the call can be chained.
VexWarning& VexWarning::CrossReference(const std::string& a, const std::string& b) {
    refA_ = a;
    refB_ = b;
    return *this;
}

std::string VexWarning::GetKey() const {
    // The key is empty only when both references are; "A" with an empty second one gives "A.".
    if (refA_.empty() && refB_.empty())
        return std::string();
    return refA_ + "." + refB_;
}

std::string VexWarning::GetXml() const {
    // One word serves as both the tag and the severity, so the two cannot disagree.
    const char* kind = IsError() ? xmldef::error : xmldef::warning;
    XmlObject element;
    element.SetTag(kind);
    element.SetAttribute(xmldef::errorCode, message_);
    element.SetAttribute(xmldef::key, GetKey());
    element.SetAttribute(xmldef::severity, kind);
    element.SetContent(detail_);
    return element.GetXmlString();
}

std::string VexWarning::what() const {
    return detail_.empty() ? message_ : message_ + ": " + detail_;
}

VexError::VexError(const std::string& message, const std::string& detail)
    : VexWarning(message, detail) {}
VexError::~VexError() = default;

FrontendError::FrontendError(const std::string& message, const std::string& detail)
    : VexError(message, detail) {}
FrontendError::~FrontendError() = default;
