// The rack report as one self-contained HTML page: header, summary, the rack drawing with
// a details panel, the health and parts of each enclosure, and the test results. Nothing
// is loaded from outside: the style and the small script are inline and allowed only by
// the page's nonce, which the Content-Security-Policy names; every text that came from the
// rack, an EEPROM or the component is escaped.
#pragma once

#include <string>

#include "report/report_data.h"

// The mark by which an existing file is recognised as one of our reports (report_file.h).
inline constexpr const char kReportMarker[] =
    "<meta name=\"generator\" content=\"vexhost rack report\">";

std::string ReportPage(const ReportData& data, const std::string& nonce);

// 16 random bytes in base64, for the page's style and script elements.
std::string RandomNonce();
