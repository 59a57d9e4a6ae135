// Interface: a stored link from a device to another device, with a role.
#pragma once

#include <string>

#include "persist/class_registrar.h"
#include "vex/persist.h"
#include "vorlan/export.h"

// The numbers are fixed because a role is streamed as a plain integer; renumbering would change
// the meaning of links already stored.
enum InterfaceRole { Parent = 0, Child = 1, Sibling = 2 };

// A plain value type: it holds strings and a number, with no pointer to the linked device, so the
// defaulted copies are complete.
class VORLAN_EXPORT Interface : public Persistent {
  public:
    Interface() = default;
    Interface(const std::string& name, const std::string& caption, const std::string& description,
              int role);
    Interface(const Interface&) = default;
    Interface& operator=(const Interface&) = default;
    ~Interface() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    const char* GetRealClassName() const override { return "Interface"; }
    VORLAN_PERSISTENT_COPY(Interface)

    const std::string& GetName() const { return name; }
    const std::string& GetCaption() const { return caption; }
    const std::string& GetDescription() const { return description; }
    // Returned as int, not InterfaceRole, since neither the constructor nor ReadAndWrite checks
    // the range.
    int GetRole() const { return role; }

  private:
    std::string name;
    std::string caption;
    std::string description;
    // Zero equals Parent, so a default-constructed link reads as one.
    int role = 0;
};
