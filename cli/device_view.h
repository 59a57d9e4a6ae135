// Plain views of device elements (catalogue and identification answers).
#pragma once

#include "vex/xml_object.h"

// "NAME  (CLASS)  CAPTION" and, below it, the device's error elements.
void PrintDeviceLine(const XmlObject& device);
// One line per test: its name and caption; with parameters, one line for each of them.
void PrintTests(const XmlObject& device, bool withParameters);
