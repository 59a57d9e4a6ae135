// Parameter: name, caption and description, and the element every kind starts from.
#include "test/parameter.h"

#include "persist/stream_ops.h"
#include "vex/xmldef.h"

Parameter::~Parameter() = default;

// Derived kinds call this before transferring their own fields, so adding or moving a string here
// shifts everything stored after it.
void Parameter::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Transfer(stream, dir, name);
    Transfer(stream, dir, caption);
    Transfer(stream, dir, description);
}

// GetType and GetDefaultValue resolve to the derived kind, which then extends the returned element
// with its range or options. The current value is not included.
XmlObject Parameter::ToXml() const {
    XmlObject element;
    element.SetTag(xmldef::parameter);
    element.SetAttribute(xmldef::name, name);
    element.SetAttribute(xmldef::caption, caption);
    element.SetAttribute(xmldef::description, description);
    element.SetAttribute(xmldef::type, GetType());
    element.SetAttribute(xmldef::defaultValue, GetDefaultValue());
    return element;
}

void Parameter::Set(const std::string& newName, const std::string& newCaption,
                    const std::string& newDescription) {
    name = newName;
    caption = newCaption;
    description = newDescription;
}
