/*
 * Formats device elements as plain text on standard output. PrintDeviceLine writes the heading and
 * the errors, PrintTests the tests below it, and DescribeParameter builds the text for a single
 * parameter. Nothing is kept between calls, and an attribute that is missing is read as an empty
 * string.
 */
#include "device_view.h"

#include <cstdio>
#include <string>

#include "result_view.h"
#include "translation.h"
#include "vex/xmldef.h"

namespace {

// Parts that are absent leave no trace: a parameter n of type int with min 0, max 10 and default 0
// gives "n (int 0..10, default 0)".
std::string DescribeParameter(const XmlObject& parameter) {
    std::string text = parameter.GetAttributeValue(xmldef::name, "") + " (" +
                       parameter.GetAttributeValue(xmldef::type, "");
    const std::string min = parameter.GetAttributeValue(xmldef::min, "");
    const std::string max = parameter.GetAttributeValue(xmldef::max, "");
    // One bound is enough to show the range, so a min of 3 without a max reads "3..".
    if (!min.empty() || !max.empty())
        text += " " + min + ".." + max;
    std::string options;
    // The choices are joined with a bar, as in "a|b".
    for (const XmlObject* option : parameter.FindObjects(xmldef::option))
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

}  // namespace

void PrintDeviceLine(const XmlObject& device) {
    std::printf("%s  (%s)  %s\n", device.GetAttributeValue(xmldef::name, "").c_str(),
                device.GetAttributeValue(xmldef::class_x, "").c_str(),
                device.GetAttributeValue(xmldef::caption, "").c_str());
    for (const XmlObject* error : device.FindObjects(xmldef::error))
        PrintError(*error, stdout, "  ");
}

void PrintTests(const XmlObject& device, bool withParameters) {
    for (const XmlObject* test : device.FindObjects(xmldef::test)) {
        // Names are padded to 28 columns to align the captions; a longer name is not cut but
        // pushes its caption to the right.
        std::printf("  %-28s %s\n", test->GetAttributeValue(xmldef::name, "").c_str(),
                    test->GetAttributeValue(xmldef::caption, "").c_str());
        if (!withParameters)
            continue;
        for (const XmlObject* parameter : test->FindObjects(xmldef::parameter))
            std::printf("      %s\n", DescribeParameter(*parameter).c_str());
    }
}
