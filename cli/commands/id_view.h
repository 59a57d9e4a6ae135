// The operator's view of a rack: one block per chassis with its identity, the controller's
// health, power supplies and switches with their status words, the blades and the enclosure
// components; faulty words marked "!" and the line marked FAULT; a chassis the report left
// out shown as not reported.
#pragma once

#include <cstdio>

#include "rack/identified_rack.h"

void PrintRackView(const IdentifiedRack& rack, FILE* out);
