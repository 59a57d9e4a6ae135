// EnumerationParameter: a value chosen from a list of named options.
#pragma once

#include <list>
#include <string>

#include "persist/class_registrar.h"
#include "test/parameter.h"

// One selectable entry. The name is what SetValue compares and what ends up as the parameter's
// value; the caption and description only travel along to the XML. Entries are held by value in
// the parameter's list.
class VORLAN_EXPORT EnumOption : public Persistent {
  public:
    EnumOption() = default;
    EnumOption(const std::string& name, const std::string& caption, const std::string& description)
        : name(name), caption(caption), description(description) {}
    EnumOption(const EnumOption&) = default;
    EnumOption& operator=(const EnumOption&) = default;
    ~EnumOption() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    const char* GetRealClassName() const override { return "EnumOption"; }
    VORLAN_PERSISTENT_COPY(EnumOption)

    std::string name;
    std::string caption;
    std::string description;
};

// A test calls Set and AddOption to describe the choice, SetValue then takes the request's text,
// and GetValue gives the test the result. While no options exist, empty text is the only input
// accepted.
class VORLAN_EXPORT EnumerationParameter : public Parameter {
  public:
    EnumerationParameter() = default;
    EnumerationParameter(const std::string& name, const std::string& caption,
                         const std::string& description, const std::string& defaultValue);
    EnumerationParameter(const EnumerationParameter&) = default;
    EnumerationParameter& operator=(const EnumerationParameter&) = default;
    ~EnumerationParameter() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    const char* GetRealClassName() const override { return "EnumerationParameter"; }
    VORLAN_PERSISTENT_COPY(EnumerationParameter)

    using Parameter::Set;
    // Declaring this overload would hide the three-argument version from the base class, hence the
    // using declaration above. Calling the shorter one leaves the default as it was.
    void Set(const std::string& name, const std::string& caption, const std::string& description,
             const std::string& defaultValue);
    void AddOption(const std::string& name, const std::string& caption,
                   const std::string& description);
    std::string GetValue() const { return value; }
    std::string GetDefaultValue() const override { return defaultValue; }
    // Not checked against the options, and the current value stays unchanged until SetValue next
    // receives empty text.
    void SetDefaultValue(const std::string& text) { defaultValue = text; }
    void SetValue(const std::string& text) override;
    XmlObject ToXml() const override;
    std::string GetType() const override;
    // The reference points into this parameter, so it must not be kept beyond the parameter's
    // lifetime.
    const std::list<EnumOption>& GetOptions() const { return options; }

  private:
    std::string value;
    std::string defaultValue;
    std::list<EnumOption> options;
};
