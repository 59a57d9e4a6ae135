// The rack's health in the Prometheus text exposition format (--format=prometheus id), for
// node_exporter's textfile collector. The metric names and labels are in docs/metrics.md.
#pragma once

#include <string>
#include <vector>

#include "rack/identified_rack.h"

// Every metric of the racks; discovered is false when discovery failed (the racks are
// then empty and only vexhost_rack_discovery_success, 0, says so).
std::string RackMetrics(const std::vector<IdentifiedRack>& racks, bool discovered);
