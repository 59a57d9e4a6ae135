// Compares an example document of the docs with the document the component produced.
//
// An example is the live element as printed, with two allowances: a comment among an
// element's children stands for any number of live children left out at that place, and the
// masks make volatile values (times, processor numbers) compare equal.
#pragma once

#include <pugixml.hpp>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace docexamples {

// Replaces `pattern` by `replacement` in the value of the attribute `attribute`, or in
// every attribute value and text when `attribute` is empty.
struct Mask {
    std::string attribute;
    std::regex pattern;
    std::string replacement;
};

// Where the example first differs from the live element, with the element's path; empty
// when they match. `lineOf` gives an example node's line in its doc file (0: unknown).
using LineOf = std::function<int(const pugi::xml_node& exampleNode)>;
std::string Difference(const pugi::xml_node& example, const pugi::xml_node& live,
                       const std::vector<Mask>& masks, const LineOf& lineOf = {});

// The element as a doc shows it: children indented by two spaces, an element holding text
// on one line, escaped as the component escapes.
std::string Print(const pugi::xml_node& element);

}  // namespace docexamples
