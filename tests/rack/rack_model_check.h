// Compares an identification answer with the simulator rack model it came from.
#pragma once

#include <set>
#include <string>

#include "vex/xml_object.h"

namespace racktest {

// Checks the rack device of `answer` against the model file: every chassis not in
// `droppedChassis` (ICMB addresses) with its values, controllers, power supplies, switches,
// blades and cached enclosure components. `unreadable` lists what the model's faults hide:
// "chassis:device" for a component whose area cannot be read, "supply:chassis:position"
// for a power supply whose health query fails (addresses in decimal).
void CheckAgainstModel(const std::string& answer, const std::string& modelPath,
                       const std::set<int>& droppedChassis = {},
                       const std::set<std::string>& unreadable = {});

}  // namespace racktest
