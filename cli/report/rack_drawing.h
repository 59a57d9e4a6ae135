// The rack drawn in SVG: the enclosures stacked in rack order, each with its positions
// (rack_positions.h) coloured, patterned and labelled by state, and the fault words of
// its faulty parts beside it. Each enclosure and each position is a <g> element carrying
// data-chassis, data-position (positions only), data-kind and data-state; a position is
// focusable so that the page's script can show its details.
#pragma once

#include <string>

#include "rack/identified_rack.h"

std::string RackDrawing(const RackModel& rack);
