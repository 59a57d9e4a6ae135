// Parameter: a setting a test declares for a run. Its name is the run request's attribute
// that carries the value.
#pragma once

#include <string>

#include "vex/persist.h"
#include "vex/xml_object.h"
#include "vorlan/export.h"

class VORLAN_EXPORT Parameter : public Persistent {
  public:
    Parameter() = default;
    Parameter(const std::string& name, const std::string& caption, const std::string& description)
        : name(name), caption(caption), description(description) {}
    Parameter(const Parameter&) = default;
    Parameter& operator=(const Parameter&) = default;
    ~Parameter() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    virtual XmlObject ToXml() const;
    // Gives the parameter its value for a run; may throw FrontendError.
    virtual void SetValue(const std::string& text) = 0;
    virtual void Set(const std::string& name, const std::string& caption,
                     const std::string& description);
    virtual std::string GetDefaultValue() const = 0;
    virtual std::string GetType() const = 0;

    void SetName(std::string text) { name = std::move(text); }
    std::string GetName() const { return name; }
    void SetCaption(std::string text) { caption = std::move(text); }
    std::string GetCaption() const { return caption; }
    void SetDescription(std::string text) { description = std::move(text); }
    std::string GetDescription() const { return description; }

  protected:
    std::string name;
    std::string caption;
    std::string description;
};
