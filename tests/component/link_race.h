// Someone who puts a symbolic link in place of a file at the worst moment: right after the
// program looked at the path (lstat) and before it opens it. The test program's own lstat
// stands in front of the C library's for every library in the process.
#pragma once

#include <string>

namespace link_race {

// The next lstat of a name in `folder` that begins with `prefix` is followed by the name
// becoming a link to `victim` (what was there is moved to NAME.moved).
void Arm(const std::string& folder, const std::string& prefix, const std::string& victim);
void Disarm();
// Whether the link was put in place since Arm.
bool Fired();

}  // namespace link_race
