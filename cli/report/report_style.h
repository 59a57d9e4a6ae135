// The report's style sheet and script, inline in every page.
#pragma once

extern const char kReportStyle[];
extern const char kReportScript[];
