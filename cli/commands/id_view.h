// The operator's view of a rack device: one block per chassis with its identity, the
// controller's health, power supplies and switches with their status words, the blades
// and the enclosure components; failed parts marked "!" and FAULT.
#pragma once

#include <cstdio>

#include "vex/xml_object.h"

// True for the device class whose identification carries a rack topology.
bool IsRackDevice(const XmlObject& device);
void PrintRackView(const XmlObject& device, FILE* out);
