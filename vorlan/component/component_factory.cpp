// The factory of this library's component.
#include "component/entry_points.h"
#include "rack/rack_test_component.h"

TestComponent* CreateTestComponent(const std::string& /*configuration*/) {
    return new RackTestComponent();
}
