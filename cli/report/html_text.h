// Text from the rack, an EEPROM, the host or the component made safe for an HTML page.
#pragma once

#include <string>

// The text escaped for element content and for quoted attribute values alike (& < > " '),
// with every byte that is not valid UTF-8 and every control character but tab and newline
// replaced by U+FFFD, so a FRU field holding "<script>" or stray bytes shows as text.
std::string HtmlText(const std::string& text);

// At most maxCharacters characters of the text (UTF-8, cut at a character boundary), with
// "…" in place of what was cut. Not escaped.
std::string ShortText(const std::string& text, size_t maxCharacters);
