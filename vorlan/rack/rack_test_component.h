// RackTestComponent: the component of the rack-diagnostics library. It answers catalogue
// and identification: identification discovers the rack as one RackDevice, or, when the
// host enables "FRUPARSING", reads the mezzanine FRU EEPROMs instead.
#pragma once

#include <string>

#include "component/test_component.h"
#include "persist/class_registrar.h"
#include "vorlan/export.h"

class VORLAN_EXPORT RackTestComponent : public TestComponent {
  public:
    RackTestComponent() = default;
    explicit RackTestComponent(const std::string& /*name*/) {}
    RackTestComponent(const RackTestComponent&) = default;
    ~RackTestComponent() override = default;

    VORLAN_PERSISTENT_COPY(RackTestComponent)
    const char* GetRealClassName() const override { return "RackTestComponent"; }
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

    // Adds the component's message catalogues ("sdl", the host's, and "vorlan", its own).
    void Initialize() override;
    // Takes the component's own catalogue away again, when the library is unloaded; the
    // host's stays, since the host may use it.
    static void RemoveCatalogues();
    std::string Catalog() override;
    std::string ID() override;
};

// Why a rack could not be reached: the navigator's message (its status code's) and the
// reason in the access library's and the loader's words. Both empty when it was reached.
struct RackStartFailure {
    std::string message;
    std::string detail;
};

// Discovers the rack: a started RackDevice "rack0" joins the devices; a rack that cannot
// be reached adds nothing and is answered with why.
RackStartFailure rackDiscovery(DeviceSet& devices);
