// StringParameter: free text, the default standing in for an empty value.
#include "test/string_parameter.h"

#include "persist/stream_ops.h"
#include "vex/xmldef.h"

// Keeps a text setting as two strings, a default and a current value, on top of the base
// parameter's fields. The choice between them falls when a value is set, so a default changed
// later does not reach a value already stored.
ClassRegistrar<StringParameter> StringParameterClassRegistrar;

StringParameter::StringParameter(const std::string& name, const std::string& caption,
                                 const std::string& description, const std::string& defaultValue)
    : Parameter(name, caption, description), defaultValue(defaultValue) {}

StringParameter::~StringParameter() = default;

void StringParameter::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Parameter::ReadAndWrite(stream, dir, version);
    // Reading follows the same order as writing: base fields, default, value. Swapping two lines
    // would exchange the strings of stored data.
    Transfer(stream, dir, defaultValue);
    Transfer(stream, dir, value);
}

void StringParameter::Set(const std::string& newName, const std::string& newCaption,
                          const std::string& newDescription, const std::string& newDefault) {
    Parameter::Set(newName, newCaption, newDescription);
    defaultValue = newDefault;
}

void StringParameter::SetValue(const std::string& text) {
    // Only a zero-length text selects the default; a single space is kept as the value.
    value = text.empty() ? defaultValue : text;
}

std::string StringParameter::GetType() const {
    return xmldef::string_x;
}
