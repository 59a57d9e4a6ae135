// The JSON answers of --format=json (docs/json.md; schema docs/vexhost.schema.json). They
// carry names, states, codes and values, never captions, so nothing in them depends on the
// language.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rack/identified_rack.h"
#include "vex/xml_object.h"

using Json = nlohmann::ordered_json;

// Schema version of every document; raised when a field changes meaning or goes away.
inline constexpr int kJsonSchemaVersion = 1;

// {"schemaVersion": 1, "command": COMMAND}: every document starts so.
Json JsonDocument(const std::string& command);
// {"code", "detail", "key"} of an error or warning element.
Json ErrorJson(const XmlObject& error);
// The errors (and warnings) that are direct children of the element.
Json ErrorsJson(const XmlObject& element);
Json RackJson(const IdentifiedRack& rack);
// A device element of a catalogue or an identification: name, class, tests with their
// parameters, errors, and the rack when it is one.
Json DeviceJson(const XmlObject& device, bool withParameters);

// Writes the document on standard output.
void PrintJson(const Json& document);
