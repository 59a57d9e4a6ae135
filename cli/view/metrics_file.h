// `vexhost --format=prometheus id -o FILE`: the metrics replace FILE whole, for
// node_exporter's textfile collector, which must never read half a file.
#pragma once

#include <string>

// Whether FILE may be written (a regular file, a link to one, or a new path in an existing
// folder); false with why. Asked before the rack is discovered; the write checks again.
bool MetricsFileAllowed(const std::string& path, std::string& why);

// Writes text through a temporary in FILE's folder, synced and renamed over FILE. An
// existing file keeps its owner and mode; a new one is 0644 whatever the umask, so a
// collector running as another user can read it. False with why.
bool WriteMetricsFile(const std::string& path, const std::string& text, std::string& why);
