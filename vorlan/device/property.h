// Property: a name/caption/value record that a device reports in its identification.
#pragma once

#include <string>

#include "vorlan/export.h"

class VORLAN_EXPORT Property {
  public:
    Property(const std::string& name, const std::string& caption, const std::string& value)
        : name(name), caption(caption), value(value) {}
    virtual ~Property();
    std::string GetName() const { return name; }
    std::string GetCaption() const { return caption; }
    std::string GetValue() const { return value; }

  private:
    std::string name;
    std::string caption;
    std::string value;
};
