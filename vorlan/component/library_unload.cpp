// What the library does when a host unloads it with dlclose: nothing of it may stay behind
// that could run or be called once its code is unmapped. The live component is destroyed
// without saving (its navigator stops the access library's dispatch client and closes that
// library; its tests wait for their prompt threads), its own message catalogue is taken
// away, and the class registrars, as static objects, withdraw the classes afterwards.
#include "component/entry_points.h"

namespace {

// The library's destructor function and its static objects run in the opposite order at
// the two ends a library can have: when it is unloaded, the destructor function runs first
// and the static objects are destroyed after it; at the process's exit every library's
// static objects are destroyed first and the destructor functions run after them. This
// object's destructor marks the second case, where nothing is torn down: the process ends,
// and the access library's own objects may already be gone.
bool staticObjectsDestroyed = false;

struct ExitMark {
    ExitMark() = default;
    ExitMark(const ExitMark&) = delete;
    ExitMark& operator=(const ExitMark&) = delete;
    ~ExitMark() { staticObjectsDestroyed = true; }
};
ExitMark exitMark;

__attribute__((destructor)) void UnloadLibrary() {
    if (staticObjectsDestroyed)
        return;
    DestroyComponentForUnload();
    ReleaseComponentResources();
}

}  // namespace
