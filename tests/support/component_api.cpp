/*
 * Loads the built library once per process and gives every caller the same ComponentApi, or aborts
 * with the loader's error.
 */
#include "support/component_api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

const ComponentApi& LoadedComponent() {
    // Declared before api, whose initialiser fills it.
    static std::string error;
    static const ComponentApi api = [] {
        ComponentApi loaded;
        loaded.Load(std::string(VORLAN_BUILD_DIR) + "/lib/libvorlan.so", &error);
        return loaded;
    }();
    if (!error.empty()) {
        ADD_FAILURE() << error;
        std::abort();
    }
    return api;
}
