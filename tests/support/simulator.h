// The environment that points the component (or a test of the simulator itself) at an
// access library: the simulator of this build unless another library is named; and the
// statistics the simulator writes.
#pragma once

#include <fstream>
#include <map>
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

// The statistics file the simulator writes when its client stops (SimulatorSetup::stats):
// one "name value" line per counter; empty when the file cannot be read. Defined here so
// that the benchmarks, which link no test library, read it the same way.
inline std::map<std::string, long long> ReadSimulatorStats(const std::string& path) {
    std::map<std::string, long long> stats;
    std::ifstream in(path);
    std::string name;
    long long value = 0;
    while (in >> name >> value)
        stats[name] = value;
    return stats;
}

}  // namespace support
