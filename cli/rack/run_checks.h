// What vexhost checks on a run's command line against the test's catalogue entry before
// the test runs, so that a typo is refused instead of being ignored by the component.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vex/xml_object.h"

using ParameterValues = std::vector<std::pair<std::string, std::string>>;

// The candidate closest to name (edit distance, case ignored); "" when there is none.
std::string NearestName(const std::string& name, const std::vector<std::string>& candidates);

// The test element of that name among the device's tests, or null.
const XmlObject* FindTestEntry(const XmlObject& device, const std::string& test);

// "" when every name is one of the test's parameters; otherwise the problem: the unknown
// name, the nearest parameter, and every parameter of the test described on its own line.
std::string CheckParameterNames(const XmlObject& test, const ParameterValues& values);

// "unknown test T of device D; did you mean N?" and the device's tests.
std::string UnknownTestProblem(const XmlObject& device, const std::string& test);

// File parameters (names ending in "FileName") whose value names no readable file: one
// line each, "NAME: PATH: reason".
std::vector<std::string> UnreadableFileParameters(const ParameterValues& values);
