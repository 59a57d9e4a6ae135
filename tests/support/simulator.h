// The environment that points the component (or a test of the simulator itself) at an
// access library: the simulator of this build unless another library is named.
#pragma once

#include <string>

namespace support {

// What the simulator is told; each empty setting is removed from the environment.
struct SimulatorSetup {
    std::string rack;        // rack model file (empty: the built-in default rack)
    std::string eepromDir;   // folder keeping EEPROMs across processes (empty: in memory)
    std::string stats;       // statistics file written at stop (empty: none)
    bool fullSpeed = false;  // no simulated bus time
};

std::string SimulatorLibrary();  // <build>/lib/libxrbipmb.so
void UseAccessLibrary(const std::string& library, const SimulatorSetup& setup = {});
inline void UseSimulator(const SimulatorSetup& setup = {}) {
    UseAccessLibrary(SimulatorLibrary(), setup);
}

}  // namespace support
