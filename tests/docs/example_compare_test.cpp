// The comparison must not pass an example that differs from the live document: elisions
// stand only for whole children, and masks only for volatile values.
#include <gtest/gtest.h>

#include "example_compare.h"

namespace docexamples {
namespace {

struct Case {
    const char* example;
    const char* live;
    const char* difference;  // a part of the expected difference, "" when they match
};

TEST(ExampleCompare, ElisionsMasksAndDifferences) {
    const Case cases[] = {
        {"<a x=\"1\"><b/></a>", "<a x=\"1\"><b/></a>", ""},
        {"<a x=\"1\" y=\"2\"/>", "<a y=\"2\" x=\"1\"/>", "attribute x in the example"},
        {"<a x=\"1\"/>", "<a x=\"1\" y=\"2\"/>", "lacks y=\"2\""},
        {"<a>text</a>", "<a>text </a>", "text \"text\""},
        {"<a><b/></a>", "<a><b/><c/></a>", "first one left out is <c/>"},
        {"<a><b/><c/></a>", "<a><b/></a>", "it ends earlier"},
        // An elision stands for zero or more children, at its place only.
        {"<a><!-- ... --></a>", "<a><b/><c/></a>", ""},
        {"<a><b/><!-- --><d/></a>", "<a><b/><d/></a>", ""},
        {"<a><b/><!-- --><d/></a>", "<a><b/><c/><d/></a>", ""},
        {"<a><b/><!-- --><d/></a>", "<a><b/><c/><d/><e/></a>", "<d>"},
        {"<a><!-- --><c/><!-- --></a>", "<a><b/><c/><d/></a>", ""},
        {"<a><!-- --><c/><d/><!-- --></a>", "<a><c/><b/><d/></a>", "not found in this order"},
        {"<a><c/><!-- --></a>", "<a><b/><c/></a>", "the example has <c>, live <b>"},
        // A run after an elision is found where it matches whole, not at its first element.
        {"<a><!-- --><p n=\"1\"/><p n=\"2\"/><!-- --></a>",
         "<a><p n=\"1\"/><p n=\"3\"/><p n=\"1\"/><p n=\"2\"/></a>", ""},
        // Differences deep inside are reported with their path.
        {"<a><b name=\"x\"><c v=\"1\"/></b></a>", "<a><b name=\"x\"><c v=\"2\"/></b></a>",
         "/a/b[@name='x']/c: v=\"1\" in the example, \"2\" live"},
        // Masked values compare equal; the rest of the value still counts.
        {"<r testTime=\"00:00:00\">Rack, Ran on CPU 0</r>",
         "<r testTime=\"00:01:07\">Rack, Ran on CPU 13</r>", ""},
        {"<r>Rack, Ran on CPU 0</r>", "<r>Rock, Ran on CPU 3</r>", "text"},
        {"<r testTime=\"00:00:00\"/>", "<r testTime=\"never\"/>", "testTime"},
    };
    const std::vector<Mask> masks = {
        {"testTime", std::regex("^[0-9]+:[0-9]{2}:[0-9]{2}$"), "T"},
        {"", std::regex("Ran on CPU [0-9]+"), "Ran on CPU N"},
    };
    for (const Case& c : cases) {
        pugi::xml_document example, live;
        ASSERT_TRUE(example.load_string(c.example, pugi::parse_default | pugi::parse_comments));
        ASSERT_TRUE(live.load_string(c.live));
        const std::string difference =
            Difference(example.document_element(), live.document_element(), masks);
        if (*c.difference == '\0')
            EXPECT_EQ(difference, "") << c.example << " vs " << c.live;
        else
            EXPECT_NE(difference.find(c.difference), std::string::npos)
                << c.example << " vs " << c.live << ": " << difference;
    }
}

TEST(ExampleCompare, PrintsAsTheDocsShowAndReadsBackEqual) {
    pugi::xml_document live;
    ASSERT_TRUE(
        live.load_string("<p a=\"x&quot;&#10;y\"><q>t&amp;u<o c=\"Yes\"/></q><r><s/></r></p>"));
    const std::string printed = Print(live.document_element());
    EXPECT_EQ(printed,
              "<p a=\"x&quot;&#10;y\">\n"
              "  <q>t&amp;u<o c=\"Yes\"/></q>\n"
              "  <r>\n"
              "    <s/>\n"
              "  </r>\n"
              "</p>\n");
    pugi::xml_document back;
    ASSERT_TRUE(back.load_string(printed.c_str()));
    EXPECT_EQ(Difference(back.document_element(), live.document_element(), {}), "");
}

}  // namespace
}  // namespace docexamples
