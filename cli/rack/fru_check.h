// The faults of a FRU EEPROM image that the component's parser passes over in silence: an
// area or record it leaves out, and why; a multi-record whose data checksum fails, which it
// decodes and shows all the same. vexhost's fru command lists them, as IPMI FRU tools do.
#pragma once

#include <string>
#include <vector>

struct FruFault {
    std::string
        area;  // "image", "header", "internalUse", "chassis", "board", "product", "multiRecord"
    const char* format;    // the problem, marked for translation: "checksum failed (left out)"
    std::string argument;  // what the format's %s (when it has one) stands for

    // In English, as JSON documents carry it.
    std::string Problem() const;
    // In the operator's language.
    std::string Shown() const;
};

std::vector<FruFault> CheckFruImage(const std::vector<unsigned char>& image);
