// Plain views of device elements (catalogue and identification answers).
#pragma once

#include <string>

#include "vex/xml_object.h"

// "NAME  (CLASS)  CAPTION" and, below it, the device's error elements.
void PrintDeviceLine(const XmlObject& device);
// True for a test that asks the operator while it runs.
bool PromptsTheOperator(const XmlObject& test);
// One line per test: its name and caption, marked when it prompts the operator; with
// parameters, its description and each parameter with its own description.
void PrintTests(const XmlObject& device, bool withParameters);
// "NAME (KIND MIN..MAX VALUE|VALUE, default D)  CAPTION" for a parameter element.
std::string DescribeParameter(const XmlObject& parameter);
