// Internal: replaces the host settings in one step (the host-file loader).
#pragma once

#include <map>
#include <string>

void ReplaceHostSettings(bool factory, bool diagsCD,
                         std::map<std::string, std::string> unprobedRecords);
