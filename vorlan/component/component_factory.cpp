// The factory of this library's component, and what it takes back when the library goes.
#include "component/entry_points.h"
#include "rack/rack_test_component.h"

TestComponent* CreateTestComponent(const std::string& /*configuration*/) {
    return new RackTestComponent();
}

void ReleaseComponentResources() {
    RackTestComponent::RemoveCatalogues();
}
