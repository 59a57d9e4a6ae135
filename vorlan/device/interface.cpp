/*
 * Registers Interface with a ClassRegistrar during static initialisation and streams its four
 * fields with one routine for both directions, which makes the transfer order the stored layout.
 */
#include "device/interface.h"

#include "persist/stream_ops.h"

namespace {
ClassRegistrar<Interface> InterfaceClassRegistrar;
}

Interface::Interface(const std::string& name, const std::string& caption,
                     const std::string& description, int role)
    : name(name), caption(caption), description(description), role(role) {}

Interface::~Interface() = default;

void Interface::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Transfer(stream, dir, name);
    Transfer(stream, dir, caption);
    Transfer(stream, dir, description);
    Transfer(stream, dir, role);
}
