// The faults of a FRU EEPROM image that the component's parser passes over in silence
// (it leaves a faulty area out): which area or record was left out and why, which checksum
// failed. vexhost's fru command lists them, as IPMI FRU tools do.
#pragma once

#include <string>
#include <vector>

struct FruFault {
    std::string
        area;  // "image", "header", "internalUse", "chassis", "board", "product", "multiRecord"
    std::string problem;  // "checksum failed (left out)", ...
};

std::vector<FruFault> CheckFruImage(const std::vector<unsigned char>& image);
