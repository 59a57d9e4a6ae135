// StringParameter: free text; an empty value gives the default.
#pragma once

#include <string>

#include "persist/class_registrar.h"
#include "test/parameter.h"

// Adds a default and a current text to the common parameter fields, and persists both. A request's
// text arrives through SetValue, and a test reads the outcome with GetValue. Before the first
// SetValue the value is empty, even when a default was given.
class VORLAN_EXPORT StringParameter : public Parameter {
  public:
    StringParameter() = default;
    StringParameter(const std::string& name, const std::string& caption,
                    const std::string& description, const std::string& defaultValue);
    StringParameter(const StringParameter&) = default;
    StringParameter& operator=(const StringParameter&) = default;
    ~StringParameter() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    const char* GetRealClassName() const override { return "StringParameter"; }
    VORLAN_PERSISTENT_COPY(StringParameter)

    using Parameter::Set;
    // Changes the default but leaves the current value alone. The using declaration above keeps
    // the base's Set callable, which this overload would otherwise hide.
    void Set(const std::string& name, const std::string& caption, const std::string& description,
             const std::string& defaultValue);
    std::string GetValue() const { return value; }
    std::string GetDefaultValue() const override { return defaultValue; }
    void SetDefaultValue(const std::string& text) { defaultValue = text; }
    void SetValue(const std::string& text) override;
    std::string GetType() const override;

  private:
    std::string defaultValue;
    std::string value;
};
