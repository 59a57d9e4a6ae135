// The controller registry; the process-wide one is dvmGetControllerORB().
#include <map>
#include <mutex>

#include "vex/platform.h"

Controller::~Controller() = default;
KestolController::~KestolController() = default;

struct ControllerORB::Impl {
    mutable std::mutex mutex;
    std::map<std::string, std::unique_ptr<Controller>> controllers;
};

ControllerORB::ControllerORB() : impl_(std::make_shared<Impl>()) {}

// Takes ownership and ignores a null pointer. Registering a second controller under a name already
// present destroys the first one.
void ControllerORB::Register(std::unique_ptr<Controller> controller) {
    if (!controller)
        return;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // The name is fetched while the pointer still holds the controller, before ownership moves
    // into the map.
    std::string name = controller->GetName();
    impl_->controllers[name] = std::move(controller);
}

void ControllerORB::Clear() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->controllers.clear();
}

// The lock covers only the lookup. The returned pointer is still owned by the map and lasts until
// Clear or a Register under the same name.
Controller* ControllerORB::Find(const std::string& name) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->controllers.find(name);
    return it == impl_->controllers.end() ? nullptr : it->second.get();
}

Controller* ControllerORB::FindController(ControllerORB* orb, const std::string& name) {
    return orb == nullptr ? nullptr : orb->Find(name);
}

ControllerORB* dvmGetControllerORB() {
    static ControllerORB orb;
    return &orb;
}
