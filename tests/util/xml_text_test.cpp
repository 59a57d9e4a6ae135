// The component's own checks of outgoing XML text, on what a less careful host serialiser
// could hand it: raw controls, white space inside attribute values, bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "util/xml_text.h"

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(XmlText, DocumentsAreMadeWellFormed) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"<a x=\"1\">t</a>", "<a x=\"1\">t</a>"},
        {"<a x=\"\t\n\r\" y='\t'>\t\n\r</a>", "<a x=\"&#9;&#10;&#13;\" y='&#9;'>\t\n\r</a>"},
        {"<a x=\"'\t\" y='\"\t'/>", "<a x=\"'&#9;\" y='\"&#9;'/>"},
        {"<?xml version='1.0'?>\n<a\tx=\"\n\"/>", "<?xml version='1.0'?>\n<a\tx=\"&#10;\"/>"},
        {"<a><!-- \" \t --><![CDATA[\" > \t]]><b c=\"\t\"/></a>",
         "<a><!-- \" \t --><![CDATA[\" > \t]]><b c=\"&#9;\"/></a>"},
        {"<a x=\"\x01\">\x1f\xC3\xA9</a>", "<a x=\"" + kFffd + "\">" + kFffd + "\xC3\xA9</a>"},
        {"<a>\xE9\xC3(\xED\xA0\x80</a>",
         "<a>" + kFffd + kFffd + "(" + kFffd + kFffd + kFffd + "</a>"},
        {"<a>\xEF\xBF\xBF\xF4\x8F\xBF\xBF</a>", "<a>" + kFffd + "\xF4\x8F\xBF\xBF</a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(xmltext::WellFormedDocument(c.in), c.out);
    }
}

TEST(XmlText, FruTextIsLatin1AndOtherTextUtf8) {
    // Bytes that form valid UTF-8 are still Latin-1 characters in FRU text.
    EXPECT_EQ(xmltext::FromLatin1("A\xC3\xA9\x01\t"), "A\xC3\x83\xC2\xA9" + kFffd + "\t");
    EXPECT_EQ(xmltext::FromUtf8("A\xC3\xA9\x01\t"), "A\xC3\xA9" + kFffd + "\t");
    EXPECT_EQ(xmltext::FromUtf8("\xE9t\xF0\x9F"), kFffd + "t" + kFffd + kFffd);
}

}  // namespace
