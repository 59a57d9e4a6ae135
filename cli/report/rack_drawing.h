// The rack drawn in SVG, one figure per enclosure in rack order (so that print keeps each
// on one page), each with its parts (rack_positions.h) coloured, patterned and labelled by
// state, and the fault words of its faulty parts beside it. Each enclosure is drawn twice:
// wide (svg.wide) and for a narrow window (svg.narrow, fault words below the parts); the
// style shows one. Each enclosure and each part is a <g> element carrying data-chassis,
// data-part (parts only: the JSON's part identifier, not a bay), data-kind and data-state;
// a part is a link that the page's script turns into a selection.
#pragma once

#include <string>

#include "rack/identified_rack.h"

std::string RackDrawing(const IdentifiedRack& rack);
