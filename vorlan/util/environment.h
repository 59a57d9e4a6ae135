// Settings read from the environment.
#pragma once

// The variable's value, or null when it is unset or empty. In a process running with raised
// privileges (set-user-ID, set-group-ID, file capabilities) every value is ignored, since
// whoever started the process may not be trusted with what the variable steers (a library
// to load, a folder to write to); the trace then says which setting was ignored.
const char* TrustedEnvironmentValue(const char* name);
