/*
 * Measures and pads UTF-8 text by characters, with DisplayWidth as the shared measure.
 */
#include "view/text_width.h"

#include <algorithm>

size_t DisplayWidth(const std::string& text) {
    size_t width = 0;
    // Skips continuation bytes (10xxxxxx): "ü" is C3 BC, so only C3 counts.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++width;
    return width;
}

std::string PadToWidth(const std::string& text, size_t width) {
    const size_t shown = DisplayWidth(text);
    // The comparison comes first because width - shown is unsigned and would wrap.
    return shown >= width ? text : text + std::string(width - shown, ' ');
}

size_t ColumnWidth(const std::vector<std::string>& texts, size_t minimum) {
    size_t width = minimum;
    for (const std::string& text : texts)
        width = std::max(width, DisplayWidth(text));
    return width;
}
