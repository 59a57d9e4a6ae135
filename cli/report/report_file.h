// Writing a report file without ever destroying someone else's file: an existing file is
// replaced only when it is one of our reports (it carries the marker near its start), and
// the new text goes to a temporary file in the same folder that is then renamed over the
// target, so a reader never sees half a report and a failed write leaves the old one.
#pragma once

#include <string>

// What an existing report of that kind holds in its first kMarkerWindow bytes.
inline constexpr size_t kMarkerWindow = 4096;

// True when path does not exist or is one of our reports (regular, carrying the marker);
// otherwise false with the reason. WriteReportFile checks it again.
bool MayReplace(const std::string& path, const std::string& marker, std::string& problem);

// Writes content to path. False, with the reason in problem, when path exists and is not a
// regular file or does not carry the marker, or when writing fails.
bool WriteReportFile(const std::string& path, const std::string& content, const std::string& marker,
                     std::string& problem);
