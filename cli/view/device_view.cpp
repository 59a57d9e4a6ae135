/*
 * Formats device elements as text for the operator, reading the attributes straight from the XML
 * and printing on standard output. A missing attribute reads as an empty string, which the
 * parameter text uses to leave out its optional pieces. PrintTests builds on DescribeParameter for
 * the parameter lines when these are asked for.
 */
#include "view/device_view.h"

#include <cstdio>
#include <string>

#include "shell/translation.h"
#include "vex/xmldef.h"
#include "view/result_view.h"

std::string DescribeParameter(const XmlObject& parameter) {
    // The pieces are appended in a fixed order inside the brackets. A parameter "count" of type
    // "int" with min 1, max 10 and default 3 reads "count (int 1..10, default 3)".
    std::string text = parameter.GetAttributeValue(xmldef::name, "") + " (" +
                       parameter.GetAttributeValue(xmldef::type, "");
    const std::string min = parameter.GetAttributeValue(xmldef::min, "");
    const std::string max = parameter.GetAttributeValue(xmldef::max, "");
    // One bound is enough for a range; the missing side stays blank, as in "5..".
    if (!min.empty() || !max.empty())
        text += " " + min + ".." + max;
    std::string options;
    const char* const optionTags[] = {xmldef::textItem, xmldef::option};
    // Names are gathered tag by tag, so the textItem names precede the option names whatever their
    // order in the document.
    for (const char* tag : optionTags)
        for (const XmlObject* option : parameter.FindObjects(tag))
            options += (options.empty() ? "" : "|") + option->GetAttributeValue(xmldef::name, "");
    if (!options.empty())
        text += " " + options;
    const std::string defaultValue = parameter.GetAttributeValue(xmldef::defaultValue, "");
    if (!defaultValue.empty())
        text += Tr(", default ") + defaultValue;
    text += ")";
    const std::string caption = parameter.GetAttributeValue(xmldef::caption, "");
    if (!caption.empty())
        text += "  " + caption;
    return text;
}

void PrintDeviceLine(const XmlObject& device) {
    std::printf("%s  (%s)  %s\n", device.GetAttributeValue(xmldef::name, "").c_str(),
                device.GetAttributeValue(xmldef::class_x, "").c_str(),
                device.GetAttributeValue(xmldef::caption, "").c_str());
    // Errors go to standard output, indented, so they stay under their device even when standard
    // error is redirected.
    for (const XmlObject* error : device.FindObjects(xmldef::error))
        PrintError(*error, stdout, "  ");
}

namespace {

// The element's description on its own line, unless it only repeats the caption.
void PrintDescription(const XmlObject& element, const char* indent) {
    const std::string description = element.GetAttributeValue(xmldef::description, "");
    if (!description.empty() && description != element.GetAttributeValue(xmldef::caption, ""))
        std::printf("%s%s\n", indent, description.c_str());
}

}  // namespace

bool PromptsTheOperator(const XmlObject& test) {
    return test.GetAttributeValue(xmldef::interactive, "") == "1";
}

void PrintTests(const XmlObject& device, bool withParameters) {
    for (const XmlObject* test : device.FindObjects(xmldef::test)) {
        // The name is padded to 28 columns to line up the captions; a longer name is not cut but
        // pushes its caption right.
        std::printf("  %-28s %s%s\n", test->GetAttributeValue(xmldef::name, "").c_str(),
                    test->GetAttributeValue(xmldef::caption, "").c_str(),
                    PromptsTheOperator(*test) ? Tr("  [prompts the operator]").c_str() : "");
        if (!withParameters)
            continue;
        PrintDescription(*test, "      ");
        for (const XmlObject* parameter : test->FindObjects(xmldef::parameter)) {
            std::printf("      %s\n", DescribeParameter(*parameter).c_str());
            PrintDescription(*parameter, "          ");
        }
    }
}
