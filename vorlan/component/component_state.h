// Restoring the component from its state file and saving it there.
#pragma once

#include <string>

class TestComponent;

// The component stored in the file; null when nothing of that name exists, or when it is
// not a regular file or cannot be read as a component (the reason is then written to the
// trace and, as one line, to standard error).
TestComponent* RestoreComponent(const std::string& path);

// Saves the component to a regular file or a new path (a symbolic link is followed to its
// target): written to a temporary beside it and renamed over it, keeping its owner and
// mode. A save that fails, or a path naming anything else, leaves what is there as it was
// and is reported on the trace and as one line on standard error.
void SaveComponent(const TestComponent& component, const std::string& path);
