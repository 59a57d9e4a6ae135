// The C helper for tools: one parse to XML text. Nothing thrown gets past this boundary.
#include "vorlan/fru_tool.h"

#include <cstdlib>
#include <cstring>

#include "fru/fru_parser.h"
#include "util/xml_text.h"
#include "vex/vex.h"

namespace {

constexpr char kImageTag[] = "fruImage";

// Uses malloc to match the free in VorlanFreeFruText, and copies the terminating NUL too. Returns
// null when memory runs out.
char* CopyToHeap(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

extern "C" char* VorlanParseFruImage(const unsigned char* image, unsigned int length,
                                     const char* name, int withDump) {
    try {
        KqFruParser parser;
        parser.name = name != nullptr ? name : "";
        XmlObject element = parser.ParseFruRev01(image, length, withDump != 0);
        element.SetTag(kImageTag);
        element.SetAttribute(xmldef::name, parser.name);
        return CopyToHeap(xmltext::WellFormedDocument(element.GetXmlString()));
    } catch (...) {
        return nullptr;
    }
}

extern "C" void VorlanFreeFruText(char* text) {
    std::free(text);
}
