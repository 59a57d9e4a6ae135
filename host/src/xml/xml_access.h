// Internal: builds XmlObject trees from pugixml documents. Shared by the XmlObject parser
// and the host-file loader (which needs pugixml's offsets for line numbers).
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>

#include "vex/xml_object.h"

// The parse options of every XML text we read: pugixml's defaults (CDATA kept, the five
// predefined entities and character references expanded, attribute whitespace normalised,
// line ends normalised); no processing instructions, comments or DOCTYPE nodes in the tree.
// Parsed as a fragment only so that text outside the root element becomes visible and can
// be refused (pugixml otherwise drops it silently).
constexpr unsigned int kVexParseOptions = pugi::parse_default | pugi::parse_fragment;

class XmlObjectAccess {
  public:
    // Fills `out` from the element `node`; throws VexError("Malformed XML", ...) when the
    // nesting below it goes deeper than XmlObject::kMaxDepth.
    static void FromNode(XmlObject& out, const pugi::xml_node& node);
};

// Parses `size` bytes of text into `document`; throws VexError("Malformed XML",
// "<pugixml description> at offset N") on failure, including a missing root element.
void ParseDocumentOrThrow(pugi::xml_document& document, const char* text, size_t size);

// The document's root element (the first element child).
pugi::xml_node RootElement(const pugi::xml_document& document);
