// vexhost's messages on standard error. Every one goes through these functions, which put
// "vexhost: " in front (the GNU form: the program's name, then the message), so a text,
// translated or not, never carries the prefix itself. --quiet silences notices only.
#pragma once

void SetQuiet(bool quiet);
bool Quiet();

// What the operator should know but that is not the answer and not an error.
__attribute__((format(printf, 1, 2))) void Notice(const char* format, ...);

// Never silenced: the result cannot be read right without it (a file parameter that names
// no file, a prompt that vexhost could not answer).
__attribute__((format(printf, 1, 2))) void Warning(const char* format, ...);

// Never silenced: why the command failed; its exit status says that it did.
__attribute__((format(printf, 1, 2))) void Error(const char* format, ...);
