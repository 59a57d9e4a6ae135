// Restoring the component from its state file and saving it there.
#pragma once

#include <string>

class TestComponent;

// The component stored in the file, or null when the file cannot be read as one (the
// reason is written to the trace and, as one line, to standard error).
TestComponent* RestoreComponent(const std::string& path);

// Writes the component; a failure is written to the trace only (the host is not told).
void SaveComponent(const TestComponent& component, const std::string& path);
