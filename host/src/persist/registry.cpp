// The persistent-class registry: class name -> creation function.
#include <map>
#include <mutex>

#include "vex/persist.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, ClassRegistration> classes;
};

// Function-local, so registrars that run during other libraries' static initialisation find
// it constructed whatever the order of initialisation; never destroyed, so registrars that
// withdraw at the process's exit find it still there whatever the order of destruction.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

Persistent::~Persistent() = default;
ptstream::~ptstream() = default;

void PersistentClassRegistry::RegisterPersistentClass(const ClassRegistration& registration) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // A second registration of a name (a library loaded twice) keeps the first.
    registry.classes.emplace(registration.className, registration);
}

void PersistentClassRegistry::UnregisterPersistentClass(const ClassRegistration& registration) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.classes.find(registration.className);
    if (it != registry.classes.end() && it->second.create == registration.create)
        registry.classes.erase(it);
}

Persistent* PersistentClassRegistry::CreateObject(const std::string& className) {
    Persistent* (*create)() = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto it = registry.classes.find(className);
        if (it != registry.classes.end())
            create = it->second.create;
    }
    return create ? create() : nullptr;
}

bool PersistentClassRegistry::IsRegistered(const std::string& className) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.classes.count(className) != 0;
}
