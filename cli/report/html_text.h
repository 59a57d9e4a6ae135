// Text from the rack, an EEPROM, the host or the component made safe for an HTML page.
#pragma once

#include <string>

// U+2068 and U+2069: what lies between them is laid out on its own, so a name holding
// U+202E (right-to-left override) cannot reverse the text after it.
inline const std::string kFirstStrongIsolate = "\xE2\x81\xA8";
inline const std::string kPopDirectionalIsolate = "\xE2\x81\xA9";

// The text between U+2068 and U+2069, for SVG text, titles and attributes (HTML content
// uses <bdi>). Not escaped.
std::string Isolated(const std::string& text);

// The text escaped for element content and for quoted attribute values alike (& < > " '),
// with every byte that is not valid UTF-8 and every control character but tab and newline
// (C0 and C1 alike) replaced by U+FFFD, so a FRU field holding "<script>" or stray bytes shows as
// text.
std::string HtmlText(const std::string& text);

// At most maxCharacters characters of the text (UTF-8, cut at a character boundary), with
// "…" in place of what was cut. Not escaped.
std::string ShortText(const std::string& text, size_t maxCharacters);

// An upper bound on the width of the text drawn at fontSize in the report's sans-serif font:
// the advance widths of a wide bold face (DejaVu Sans Bold), so that text of any weight in
// that face or a narrower one takes no more room.
double TextWidth(const std::string& text, double fontSize);

// The text if TextWidth says it fits in width, else its longest start that fits with "…"
// after it (cut at a character boundary; "" when not even "…" fits). Not escaped.
std::string FitText(const std::string& text, double width, double fontSize);
