// Reads a rack model (XML) into a RackModel, refusing anything that is not valid.
#pragma once

#include <string>

#include "rack_model.h"

namespace xrbipmb {

// On failure returns false with `error` as "<source>:<line>: <what is wrong>".
bool ParseRackModel(const std::string& text, const std::string& source, RackModel* model,
                    std::string* error);

// The names of the 30 operations the library exports.
bool IsOperationName(const std::string& name);

// The built-in rack (the text of examples/racks/default.xml).
extern const char* const kDefaultRackXml;

}  // namespace xrbipmb
