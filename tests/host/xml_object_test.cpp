/*
 * Checks that XmlObject turns XML text into a tree and a tree back into text, mostly by comparing
 * whole strings, so that order, escaping and whitespace count too. Table cases run through the
 * parsing constructor and then GetXmlString, or are expected to throw a VexError. Other tests
 * build a tree with the setters, search it, or load it from a temporary file. No test depends on
 * state left by another.
 */
#include <gtest/gtest.h>

#include <string>

#include "vex/errors.h"
#include "vex/xml_object.h"

namespace {

// Tab, newline and carriage return are references in the attribute because an XML parser turns raw
// ones there into spaces. In content a raw newline survives, but a raw carriage return would be
// read as a newline, so that one is still written as &#13;.
TEST(XmlObject, RoundTripsCanonicalText) {
    // Already in our serialised form, so text -> tree -> text is the identity.
    const char* cases[] = {
        R"(<a/>)",
        R"(<a x="1" y="two"/>)",
        R"(<a>text</a>)",
        R"(<a b="&amp;&lt;&gt;&quot;">&amp;&lt;&gt;"'</a>)",
        R"(<a><b/><c d="e">f</c><b/></a>)",
        R"(<a>x<b/></a>)",
        R"(<a t="&#9;&#10;&#13;">line1
line2&#13;</a>)",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(XmlObject(text).GetXmlString(), text);
    }
}

TEST(XmlObject, ParseNormalises) {
    // Mixed content loses its position: the text pieces around a child are joined and written
    // before the children. An entity that is not predefined stays literal text, so its ampersand
    // is escaped on output. &#xE9; gives the same two bytes, C3 A9, as the raw character beside
    // it.
    struct Case {
        const char* input;
        const char* output;
    } cases[] = {
        {"<?xml version=\"1.0\"?><!-- c --><a/>", "<a/>"},
        {"<a>\n  <b/>\n</a>", "<a><b/></a>"},                  // whitespace-only text ignored
        {"<a><![CDATA[<x>&]]></a>", "<a>&lt;x&gt;&amp;</a>"},  // CDATA is content
        {"<a>one<b/>two</a>", "<a>onetwo<b/></a>"},            // text children concatenated
        {"<a x='&#65;&apos;'/>", "<a x=\"A'\"/>"},
        {"<a><![CDATA[&#0;]]><!-- &#0; --></a>", "<a>&amp;#0;</a>"},  // no references there
        {"<a x=\"\xC3\xA9&#xE9;&#x10FFFF;\"/>", "<a x=\"\xC3\xA9\xC3\xA9\xF4\x8F\xBF\xBF\"/>"},
        {"<a>&unknown;</a>", "<a>&amp;unknown;</a>"},  // no entity processing
        {"<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>", "<a>&amp;e;</a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(XmlObject(c.input).GetXmlString(), c.output);
    }
}

TEST(XmlObject, SerialisingSetValuesEscapesAndReplacesWhatXmlCannotCarry) {
    XmlObject element;
    element.SetTag("e");
    element.SetAttribute("a", std::string("q\"<&>\x01\tz"));
    // The lone E9 byte is a UTF-8 lead byte without its continuation, so it is replaced just as
    // the control character 02 before it is: two U+FFFD in a row.
    element.SetContent(std::string("c<&>\"\x02\xE9\r\nend"));
    std::string text = element.GetXmlString();
    EXPECT_EQ(text,
              "<e a=\"q&quot;&lt;&amp;&gt;\xEF\xBF\xBD&#9;z\">"
              "c&lt;&amp;&gt;\"\xEF\xBF\xBD\xEF\xBF\xBD&#13;\nend</e>");
    XmlObject back(text);  // well-formed, and reads back as written
    // Replacement loses information: the 01 byte comes back as U+FFFD, while escaped characters
    // such as the tab come back unchanged.
    EXPECT_EQ(back.GetAttributeValue("a"), "q\"<&>\xEF\xBF\xBD\tz");
    EXPECT_EQ(back.GetContent(), "c<&>\"\xEF\xBF\xBD\xEF\xBF\xBD\r\nend");
}

// Long texts are scanned a block at a time: a character to escape or replace is found at
// every position, also when a UTF-8 sequence crosses a block's end, and valid UTF-8 stays as
// it is.
TEST(XmlObject, SerialisingFindsEscapesAtEveryPositionOfLongTexts) {
    const char* const kFffd = "\xEF\xBF\xBD";
    // A surrogate's bytes and an overlong form are not UTF-8 at all, so each of their three bytes
    // is replaced by itself. U+FFFE is well-formed UTF-8 and becomes a single U+FFFD.
    const std::string kThreeFffd = std::string(kFffd) + kFffd + kFffd;
    // Two expected texts, since the quote, tab and newline are escaped in attributes but written
    // raw in content.
    struct Case {
        std::string c;
        std::string inAttribute;
        std::string inContent;
    } cases[] = {
        {"&", "&amp;", "&amp;"},
        {"<", "&lt;", "&lt;"},
        {">", "&gt;", "&gt;"},
        {"\"", "&quot;", "\""},
        {"\t", "&#9;", "\t"},
        {"\x01", kFffd, kFffd},
        {"\n", "&#10;", "\n"},
        {"\r", "&#13;", "&#13;"},
        {"\x1f", kFffd, kFffd},
        {"\x7f", "\x7f", "\x7f"},
        {"\xc3\xa9", "\xc3\xa9", "\xc3\xa9"},                          // U+00E9
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // U+1F600
        {"\xc3", kFffd, kFffd},                                        // a lead byte alone
        {"\xed\xa0\x80", kThreeFffd, kThreeFffd},                      // a surrogate's bytes
        {"\xe0\x80\xaf", kThreeFffd, kThreeFffd},                      // an overlong "/"
        {"\xef\xbf\xbe", kFffd, kFffd},                                // U+FFFE, no XML character
    };
    // 40 characters give 41 places to insert, from before the first to after the last, so a cut
    // sequence is also tried as the very end of the text.
    const std::string plain(40, 'x');
    for (const Case& c : cases) {
        for (size_t position = 0; position <= plain.size(); ++position) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(c.c) << " at " << position);
            std::string text = plain;
            text.insert(position, c.c);
            XmlObject element;
            element.SetTag("e");
            element.SetAttribute("a", text);
            element.SetContent(text);
            const std::string head = plain.substr(0, position), tail = plain.substr(position);
            EXPECT_EQ(element.GetXmlString(), "<e a=\"" + head + c.inAttribute + tail + "\">" +
                                                  head + c.inContent + tail + "</e>");
        }
    }
}

// Offsets are bytes from 0. In <a></b> the wrong end tag is reported at its name, byte 5; in <a
// x=1/> byte 5 is the unquoted value. The FF byte inside the comment is at 8, three bytes of <a>
// and five of the comment's start, so comments are checked for valid UTF-8 as well.
TEST(XmlObject, MalformedTextNamesReasonAndOffset) {
    // Past a few attributes, names are checked through a set: a repeat is found there too.
    std::string many = "<e";
    // The start tag stays open so that each case can append its own repeat: a3 from early in the
    // list, or a39, the last one. The offset reported is that of the element's name, 1, or 4
    // behind <r>, not that of the repeated attribute.
    for (int i = 0; i < 40; ++i)
        many += " a" + std::to_string(i) + "=\"\"";
    struct Case {
        std::string input;
        const char* detail;
    } cases[] = {
        {"", "No document element found at offset 0"},
        {"<a>", "Start-end tags mismatch at offset 2"},
        {"<a></b>", "Start-end tags mismatch at offset 5"},
        {"<a x=1/>", "Error parsing element attribute at offset 5"},
        {"<a/><b/>", "More than one root element at offset 5"},
        {"<a/>text", "Text outside the root element at offset 4"},
        {"<!-- only a comment -->", "No document element found at offset 0"},
        {"<runTest device=\"a\" device=\"b\"/>", "Duplicate attribute device at offset 1"},
        {many + " a3=\"x\"/>", "Duplicate attribute a3 at offset 1"},
        {"<r>" + many + " a39=\"\"/></r>", "Duplicate attribute a39 at offset 4"},
        {"<a x=\"&#0;\"/>", "Reference to a character not allowed in XML at offset 6"},
        {"<a>&#x1;</a>", "Reference to a character not allowed in XML at offset 3"},
        {"<a>&#xD800;</a>", "Reference to a character not allowed in XML at offset 3"},
        {"<a>&#x110000;</a>", "Reference to a character not allowed in XML at offset 3"},
        {"<a>&#99999999999;</a>", "Reference to a character not allowed in XML at offset 3"},
        {"<a>&#;</a>", "Reference to a character not allowed in XML at offset 3"},
        {"<a x=\"\xE9\"/>", "Invalid UTF-8 at offset 6"},
        {"<a>\xED\xA0\x80</a>", "Invalid UTF-8 at offset 3"},
        {"<a>\xC0\xAF</a>", "Invalid UTF-8 at offset 3"},
        {"<a>\xF4\x90\x80\x80</a>", "Invalid UTF-8 at offset 3"},
        {"<a>\x01</a>", "Character not allowed in XML at offset 3"},
        {"<a><!-- \xFF --></a>", "Invalid UTF-8 at offset 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        try {
            XmlObject parsed(c.input);
            // Without this, input that parses would pass unnoticed, because the other checks run
            // only in the handler.
            ADD_FAILURE() << "parsed";
        } catch (const VexError& error) {
            EXPECT_EQ(error.GetMessage(), "Malformed XML");
            EXPECT_EQ(error.GetDetail(), c.detail);
        }
    }
}

TEST(XmlObject, RefusesNestingTooDeepAndKeepsOldValueOnFailedParse) {
    std::string deep;
    // The loop includes kMaxDepth, so there is one level more than the limit. The end tags match,
    // which leaves the depth as the only reason to refuse.
    for (int i = 0; i <= XmlObject::kMaxDepth; ++i)
        deep += "<a>";
    for (int i = 0; i <= XmlObject::kMaxDepth; ++i)
        deep += "</a>";
    XmlObject element("<keep/>");
    EXPECT_THROW(element.Parse(deep), VexError);
    EXPECT_EQ(element.GetTag(), "keep");
    // This text fails only after elements have been read, so a parse that filled the object in
    // place would leave part of the new tree behind.
    EXPECT_THROW(element.Parse("<a><b></a>"), VexError);
    EXPECT_EQ(element.GetXmlString(), "<keep/>");
}

TEST(XmlObject, TaglessElementSerialisesAsItsChildren) {
    XmlObject group;
    group.AddObject(XmlObject("<x/>"));
    group.AddObject(XmlObject("<y>1</y>"));
    XmlObject parent("<p/>");
    parent.AddObject(group);
    // The group's own text has two roots and could not be parsed back as one document; inside a
    // parent it simply adds no level.
    EXPECT_EQ(group.GetXmlString(), "<x/><y>1</y>");
    EXPECT_EQ(parent.GetXmlString(), "<p><x/><y>1</y></p>");
}

TEST(XmlObject, AttributesAndProperties) {
    XmlObject element;
    EXPECT_TRUE(element.IsEmpty());
    element.SetTag("d");
    element.SetAttribute("n", "1");
    element.AddAttribute("n", "2");  // replaces
    // The last argument is the number base: 255 in base 16 is written as ff, lower case and
    // without a prefix.
    element.SetAttribute("hex", 255, 16);
    element.SetAttribute("neg", -42, 10);
    // The smallest 64-bit value has no positive counterpart, so a conversion that simply negates
    // it would overflow. It is written as a subtraction because 9223372036854775808 does not fit a
    // long long literal.
    element.SetAttribute("min", -9223372036854775807LL - 1, 10);
    // A null value still creates the attribute. It is removed again below, before the whole text
    // is compared.
    element.SetAttribute("null", static_cast<const char*>(nullptr));
    element.AddProperty("temp", "Temperature", "40 C");
    EXPECT_EQ(element.GetAttributeValue("n"), "2");
    EXPECT_EQ(element.GetAttributeValue("missing", "dflt"), "dflt");
    // An absent attribute reads as empty text, so only HasAttribute tells it from one that is
    // present but empty.
    EXPECT_EQ(element.GetAttributeValue("missing"), "");
    EXPECT_TRUE(element.HasAttribute("null"));
    element.RemoveAttribute("null");
    EXPECT_EQ(element.GetXmlString(),
              "<d n=\"2\" hex=\"ff\" neg=\"-42\" min=\"-9223372036854775808\">"
              "<property name=\"temp\" caption=\"Temperature\" value=\"40 C\"/></d>");
    EXPECT_FALSE(element.IsEmpty());
}

TEST(XmlObject, Searches) {
    const XmlObject tree(
        "<test id='0'><device id='1'><test id='2' x='y'/></device>"
        "<test id='3'/><device id='4'><test id='5' x='z'/></device></test>");
    // Joins the ids in the order found, so one comparison covers both which elements matched and
    // their order.
    auto ids = [](const std::vector<const XmlObject*>& found) {
        std::string out;
        for (const XmlObject* o : found)
            out += o->GetAttributeValue("id");
        return out;
    };
    EXPECT_EQ(tree.FindFirstMatch("test"), &tree);  // the element itself comes first
    EXPECT_EQ(tree.FindFirstMatch("test", "x")->GetAttributeValue("id"), "2");
    EXPECT_EQ(tree.FindFirstMatch("missing"), nullptr);
    // Document order, parents before children; the search goes on below an element that itself
    // matched, as 2 and 5 lie within 0.
    EXPECT_EQ(ids(tree.FindMatchingObjects("test")), "0235");
    EXPECT_EQ(ids(tree.FindMatchingObjects("test", "x")), "25");
    EXPECT_EQ(ids(tree.FindObjects("test")), "3");  // direct children only
    EXPECT_EQ(ids(tree.FindObjects("device")), "14");

    XmlObject mutableTree = tree;
    // The pointer refers to the element inside mutableTree, so the change shows through
    // GetObjects.
    mutableTree.FindFirstMatch("device")->SetContent("changed");
    EXPECT_EQ(mutableTree.GetObjects()[0].GetContent(), "changed");
    EXPECT_EQ(tree.GetObjects()[0].GetContent(), "");  // copies are deep
}

TEST(XmlObject, LoadFromFile) {
    std::string path = ::testing::TempDir() + "xml_object_load.xml";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("<cfg a=\"1\"/>", file);
    std::fclose(file);
    XmlObject element("<old/>");
    EXPECT_TRUE(element.LoadFromFile(path, false, false, -1));
    EXPECT_EQ(element.GetXmlString(), "<cfg a=\"1\"/>");

    file = std::fopen(path.c_str(), "wb");
    std::fputs("<cfg", file);
    std::fclose(file);
    // Unlike Parse, which keeps the old value when it throws, a failed load returns false and
    // leaves the element empty.
    EXPECT_FALSE(element.LoadFromFile(path));
    EXPECT_TRUE(element.IsEmpty());
    EXPECT_FALSE(element.LoadFromFile(path + ".missing"));
    std::remove(path.c_str());
}

}  // namespace
