// vexhost's standard output carries the answer. It is written with stdio; a failed write is
// remembered and reported at the end, as GNU tools do, so a cut answer never exits 0.
#pragma once

// At start: a standard output that is closed (>&-) gets a stand-in of its own, so no file
// vexhost opens later takes its place, and anything written to it counts as a failed write.
void ReserveStandardOutput();

// Flushes standard output; false when it has failed, now or before. The first failure's
// errno is kept for the message.
bool FlushStandardOutput();

// Flushes and closes standard output. On a failure, now or before, writes "vexhost: write
// error: REASON" to standard error and returns kExitOutputFailed; otherwise `status`.
int CloseStandardOutput(int status);
