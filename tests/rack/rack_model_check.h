// Compares an identification answer with the simulator rack model it came from.
#pragma once

#include <set>
#include <string>

#include "vex/xml_object.h"

namespace racktest {

// Checks the rack device of `answer` against the model file: every chassis not in
// `droppedChassis` (ICMB addresses) with its values, controllers, power supplies, switches,
// blades and cached enclosure components. `unreadable` lists "chassis:device" components
// whose areas the model's faults make unreadable.
void CheckAgainstModel(const std::string& answer, const std::string& modelPath,
                       const std::set<int>& droppedChassis = {},
                       const std::set<std::string>& unreadable = {});

}  // namespace racktest
