// Columns of vexhost's fixed-width text views counted in characters, not bytes: a label
// with umlauts ("Prüfsumme") takes as many columns as it has letters, so a translated
// label does not shift the column after it.
#pragma once

#include <string>
#include <vector>

// The number of characters of a UTF-8 text (each byte that does not continue a sequence
// counts one; vexhost's labels hold no double-width or combining characters).
size_t DisplayWidth(const std::string& text);

// The text followed by blanks up to width characters (unchanged when it is as wide or wider).
std::string PadToWidth(const std::string& text, size_t width);

// The widest of the texts, and at least minimum.
size_t ColumnWidth(const std::vector<std::string>& texts, size_t minimum);
