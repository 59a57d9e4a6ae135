// Helpers for reading the parser's output elements in tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vex/vex.h"

namespace frutest {

using PropertyList = std::vector<std::pair<std::string, std::string>>;

// name/value of each direct property child of an element.
inline PropertyList Properties(const XmlObject& element) {
    PropertyList out;
    for (const XmlObject* p : element.FindObjects(xmldef::property))
        out.emplace_back(p->GetAttributeValue(xmldef::name), p->GetAttributeValue(xmldef::value));
    return out;
}

// The child of `result` with that tag and name, or null.
inline const XmlObject* Child(const XmlObject& result, const std::string& tag,
                              const std::string& name) {
    for (const XmlObject& child : result.GetObjects())
        if (child.GetTag() == tag && child.GetAttributeValue(xmldef::name) == name)
            return &child;
    return nullptr;
}

}  // namespace frutest
