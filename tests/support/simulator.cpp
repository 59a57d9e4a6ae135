/*
 * Hands a setup to the access library through environment variables, removing those with empty
 * settings so that no value from an earlier setup stays behind.
 */
#include "support/simulator.h"

#include <cstdlib>

#include "support/files.h"

namespace support {

namespace {
void SetOrUnset(const char* name, const std::string& value) {
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
}
}  // namespace

std::string SimulatorLibrary() {
    return BuildPath("lib/libxrbipmb.so");
}

void UseAccessLibrary(const std::string& library, const SimulatorSetup& setup) {
    setenv("XRBIPMB_LIBRARY", library.c_str(), 1);
    SetOrUnset("XRBIPMB_RACK", setup.rack);
    SetOrUnset("XRBIPMB_EEPROM_DIR", setup.eepromDir);
    SetOrUnset("XRBIPMB_STATS", setup.stats);
    // Without fullSpeed the empty string makes SetOrUnset remove the variable.
    SetOrUnset("XRBIPMB_BUS_KBPS", setup.fullSpeed ? "0" : "");
}

}  // namespace support
