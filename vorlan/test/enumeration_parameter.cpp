// EnumerationParameter and EnumOption: a value that must name one of the options.
#include "test/enumeration_parameter.h"

#include "persist/stream_ops.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "vex/xmldef.h"

ClassRegistrar<EnumOption> EnumOptionClassRegistrar;
ClassRegistrar<EnumerationParameter> EnumerationParameterClassRegistrar;

EnumOption::~EnumOption() = default;

// One routine serves both directions, so the field order is the stored format: reordering these
// lines would put old data into the wrong strings.
void EnumOption::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Transfer(stream, dir, name);
    Transfer(stream, dir, caption);
    Transfer(stream, dir, description);
}

// The value starts out equal to the default here, whereas Set changes only the default and leaves
// the value alone.
EnumerationParameter::EnumerationParameter(const std::string& name, const std::string& caption,
                                           const std::string& description,
                                           const std::string& defaultValue)
    : Parameter(name, caption, description), value(defaultValue), defaultValue(defaultValue) {}

EnumerationParameter::~EnumerationParameter() = default;

// The base fields come first, then the default ahead of the value, which is the reverse of their
// declaration order in the class. Keep this sequence, since stored data depends on it.
void EnumerationParameter::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Parameter::ReadAndWrite(stream, dir, version);
    Transfer(stream, dir, defaultValue);
    Transfer(stream, dir, value);
    TransferValueList<EnumOption>(stream, dir, options);
}

// Neither the current value nor the option list is touched. The new default reaches the value only
// through a later SetValue with empty text, and options added earlier remain.
void EnumerationParameter::Set(const std::string& newName, const std::string& newCaption,
                               const std::string& newDescription, const std::string& newDefault) {
    Parameter::Set(newName, newCaption, newDescription);
    defaultValue = newDefault;
}

// Appends without looking for duplicates. If a name is added twice, SetValue stops at the first
// one while ToXml lists both.
void EnumerationParameter::AddOption(const std::string& optionName,
                                     const std::string& optionCaption,
                                     const std::string& optionDescription) {
    options.emplace_back(optionName, optionCaption, optionDescription);
}

// Text must equal an option's name exactly, including case; captions are not considered. With
// options "Verify" and "Update", "Update" is stored but "update" throws. A rejected text leaves
// the previous value in place, unlike NumericParameter, which keeps the rejected number.
void EnumerationParameter::SetValue(const std::string& text) {
    // The default is taken as it stands, even when no option carries its name.
    if (text.empty()) {
        value = defaultValue;
        return;
    }
    for (const EnumOption& option : options) {
        if (option.name == text) {
            value = text;
            return;
        }
    }
    throw FrontendError(
        "Parameter outside acceptable range",
        strprintf("You entered '%s', please enter a value from the list instead.\n", text.c_str()));
}

// The base element already carries the type and default, obtained through the virtual getters.
// Each option then becomes a child item, in the order it was added.
XmlObject EnumerationParameter::ToXml() const {
    XmlObject element = Parameter::ToXml();
    for (const EnumOption& option : options) {
        XmlObject item;
        item.SetTag(xmldef::textItem);
        item.SetAttribute(xmldef::name, option.name);
        item.SetAttribute(xmldef::caption, option.caption);
        item.SetAttribute(xmldef::description, option.description);
        element.AddObject(std::move(item));
    }
    return element;
}

std::string EnumerationParameter::GetType() const {
    return xmldef::enum_x;
}
