// Parsing: pugixml does the lexing; the tree is copied into XmlObjects in one pass, with the
// child and attribute vectors reserved to their final size.
#include <string>
#include <utility>
#include <vector>

#include "vex/errors.h"
#include "vex/strings.h"
#include "xml/xml_access.h"

namespace {

void ThrowTooDeep(const pugi::xml_node& node) {
    throw VexError("Malformed XML",
                   strprintf("elements nested deeper than %d at offset %lld", XmlObject::kMaxDepth,
                             static_cast<long long>(node.offset_debug())));
}

bool IsText(pugi::xml_node_type type) {
    return type == pugi::node_pcdata || type == pugi::node_cdata;
}

}  // namespace

void XmlObjectAccess::FromNode(XmlObject& root, const pugi::xml_node& rootNode) {
    // Iterative depth-first copy: deep documents are refused by depth, not by the stack.
    struct Frame {
        XmlObject* object;
        pugi::xml_node node;
        int depth;
    };
    std::vector<Frame> pending;
    pending.push_back({&root, rootNode, 1});
    while (!pending.empty()) {
        Frame frame = pending.back();
        pending.pop_back();
        if (frame.depth > XmlObject::kMaxDepth)
            ThrowTooDeep(frame.node);

        XmlObject& out = *frame.object;
        out.tag_ = frame.node.name();

        size_t attributeCount = 0;
        for (pugi::xml_attribute a = frame.node.first_attribute(); a; a = a.next_attribute())
            ++attributeCount;
        out.attributes_.reserve(attributeCount);
        for (pugi::xml_attribute a = frame.node.first_attribute(); a; a = a.next_attribute()) {
            out.attributes_.emplace_back(a.name(), a.value());
            // pugixml keeps duplicate attribute names; ours are unique, the last one wins.
            // Comparing whole strings checks the (usually different) sizes first.
            const std::string& name = out.attributes_.back().first;
            for (size_t i = 0; i + 1 < out.attributes_.size(); ++i) {
                if (out.attributes_[i].first == name) {
                    out.attributes_[i].second = std::move(out.attributes_.back().second);
                    out.attributes_.pop_back();
                    break;
                }
            }
        }

        size_t elementCount = 0;
        size_t textCount = 0;
        for (pugi::xml_node c = frame.node.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element)
                ++elementCount;
            else if (IsText(c.type()))
                ++textCount;
        }
        if (textCount == 1) {
            for (pugi::xml_node c = frame.node.first_child(); c; c = c.next_sibling())
                if (IsText(c.type()))
                    out.content_ = c.value();
        } else if (textCount > 1) {
            for (pugi::xml_node c = frame.node.first_child(); c; c = c.next_sibling())
                if (IsText(c.type()))
                    out.content_ += c.value();
        }
        if (elementCount == 0)
            continue;
        out.children_.resize(elementCount);
        // Children are pushed in reverse so that they are filled in document order; the
        // vector is never resized again, so the pointers stay valid.
        size_t index = elementCount;
        for (pugi::xml_node c = frame.node.last_child(); c; c = c.previous_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            pending.push_back({&out.children_[--index], c, frame.depth + 1});
        }
    }
}

pugi::xml_node RootElement(const pugi::xml_document& document) {
    return document.document_element();
}

void ParseDocumentOrThrow(pugi::xml_document& document, const char* text, size_t size) {
    pugi::xml_parse_result result =
        document.load_buffer(text, size, kVexParseOptions, pugi::encoding_auto);
    if (!result) {
        throw VexError("Malformed XML", strprintf("%s at offset %lld", result.description(),
                                                  static_cast<long long>(result.offset)));
    }
    // pugixml accepts fragments; a document has exactly one root element and no text
    // beside it.
    bool seenRoot = false;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        const char* problem = nullptr;
        if (node.type() == pugi::node_element) {
            if (seenRoot)
                problem = "More than one root element";
            seenRoot = true;
        } else if (IsText(node.type())) {
            problem = "Text outside the root element";
        }
        if (problem != nullptr)
            throw VexError("Malformed XML", strprintf("%s at offset %lld", problem,
                                                      static_cast<long long>(node.offset_debug())));
    }
    if (!seenRoot)
        throw VexError("Malformed XML", "No document element found at offset 0");
}
