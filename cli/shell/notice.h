// Notices and warnings of vexhost on standard error ("vexhost: ..."): what the operator
// should know but that is not the answer and not an error. --quiet silences them; errors
// are printed directly and always.
#pragma once

void SetQuiet(bool quiet);
bool Quiet();

__attribute__((format(printf, 1, 2))) void Notice(const char* format, ...);
