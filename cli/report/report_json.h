// The data of a rack report as a JSON document of vexhost's schema (command "report"):
// the rack exactly as id --format=json gives it, the header, and the tests.
#pragma once

#include "report/report_data.h"
#include "view/json_output.h"

// What an existing JSON report holds near its start (report_file.h).
inline constexpr const char kReportJsonMarker[] = "\"command\": \"report\"";

Json ReportJson(const ReportData& data);
