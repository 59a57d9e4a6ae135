/*
 * Reads a variable through secure_getenv and asks plain getenv only after a null, to tell a
 * withheld value from an unset one.
 */
#include "util/environment.h"

#include <cstdlib>

#include "vex/trace.h"

const char* TrustedEnvironmentValue(const char* name) {
    const char* value = secure_getenv(name);
    if (value == nullptr) {
        const char* ignored = std::getenv(name);
        if (ignored != nullptr && *ignored != '\0')
            dbgprintf("%s is ignored: the process runs with raised privileges\n", name);
        return nullptr;
    }
    return *value != '\0' ? value : nullptr;
}
