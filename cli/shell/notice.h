// Notices and warnings of vexhost on standard error ("vexhost: ..."): what the operator
// should know but that is not the answer and not an error. --quiet silences notices; a
// warning that changes what a result means, and errors, are printed always.
#pragma once

void SetQuiet(bool quiet);
bool Quiet();

__attribute__((format(printf, 1, 2))) void Notice(const char* format, ...);

// Never silenced: the result cannot be read right without it (a file parameter that names
// no file, a prompt that vexhost could not answer).
__attribute__((format(printf, 1, 2))) void Warning(const char* format, ...);
