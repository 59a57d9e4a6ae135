// Enumeration and string parameters and the parameter list.
#include <gtest/gtest.h>

#include <cstdio>

#include "test/enumeration_parameter.h"
#include "test/parameter_list.h"
#include "test/string_parameter.h"
#include "vex/errors.h"
#include "vex/persist.h"
#include "vex/xmldef.h"

namespace {

// A run request with a single attribute, the form in which ParameterList::Parse receives its
// values.
XmlObject RequestWith(const std::string& name, const std::string& value) {
    XmlObject request;
    request.SetTag(xmldef::runTest);
    request.SetAttribute(name, value);
    return request;
}

TEST(EnumerationParameterTest, ValueMustNameAnOptionExactly) {
    EnumerationParameter mode("mode", "Mode", "How", "a");
    mode.AddOption("a", "A", "first");
    mode.AddOption("b", "B", "second");
    // An empty value selects the default, here "a", and is not looked up as an option.
    mode.SetValue("");
    EXPECT_EQ(mode.GetValue(), "a");
    mode.SetValue("b");
    EXPECT_EQ(mode.GetValue(), "b");
    // Matching is exact: neither a different case nor a leading space is forgiven.
    for (const char* wrong : {"B", " b", "c"}) {
        try {
            mode.SetValue(wrong);
            ADD_FAILURE() << wrong << " accepted";
        } catch (FrontendError& error) {
            EXPECT_EQ(error.GetMessage(), "Parameter outside acceptable range");
            EXPECT_EQ(error.GetDetail(), std::string("You entered '") + wrong +
                                             "', please enter a value from the list instead.\n");
        }
        // A rejected value is not stored, unlike in NumericParameter, where a number out of range
        // replaces the old one.
        EXPECT_EQ(mode.GetValue(), "b");
    }
}

TEST(EnumerationParameterTest, DefaultOutsideTheOptionsIsTakenForAMissingValue) {
    EnumerationParameter mode("mode", "Mode", "How", "z");
    mode.AddOption("a", "A", "first");
    // A different value is set first, so that "z" afterwards can only come from the default.
    mode.SetValue("a");
    mode.SetValue("");
    EXPECT_EQ(mode.GetValue(), "z");
}

TEST(EnumerationParameterTest, ElementListsOptionsAsTextItems) {
    EnumerationParameter mode("mode", "Mode", "How", "a");
    mode.AddOption("a", "A", "first");
    mode.AddOption("b", "B", "second");
    XmlObject element = mode.ToXml();
    EXPECT_EQ(element.GetTag(), xmldef::parameter);
    EXPECT_EQ(element.GetAttributeValue(xmldef::type), "enum");
    EXPECT_EQ(element.GetAttributeValue(xmldef::defaultValue), "a");
    auto items = element.FindObjects(xmldef::textItem);
    // The items are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->GetAttributeValue(xmldef::name), "b");
    EXPECT_EQ(items[1]->GetAttributeValue(xmldef::caption), "B");
    EXPECT_EQ(items[1]->GetAttributeValue(xmldef::description), "second");
}

TEST(EnumerationParameterTest, PersistedWithItsOptions) {
    const std::string path = ::testing::TempDir() + "fwb_enum_state.bin";
    EnumerationParameter mode("mode", "Mode", "How", "a");
    mode.AddOption("a", "A", "first");
    mode.AddOption("b", "B", "second");
    // Differs from the default, so that a restore mixing up the two would show.
    mode.SetValue("b");
    {
        // The inner scope ends the writer before the file is opened for reading, and close() tells
        // whether everything was written.
        optstream out(path);
        out.WriteObject(mode);
        ASSERT_TRUE(out.close());
    }
    // Built without a name, default or options, so all that is checked below comes from the file.
    EnumerationParameter restored;
    iptstream in(path);
    ASSERT_TRUE(in.good()) << in.error();
    in.ReadObject(restored);
    EXPECT_EQ(restored.GetName(), "mode");
    EXPECT_EQ(restored.GetValue(), "b");
    EXPECT_EQ(restored.GetDefaultValue(), "a");
    ASSERT_EQ(restored.GetOptions().size(), 2u);
    EXPECT_EQ(restored.GetOptions().back().description, "second");
    std::remove(path.c_str());
}

TEST(StringParameterTest, EmptyGivesTheDefaultAndAnythingElseIsKept) {
    StringParameter serial("serial", "Serial", "Serial number", "x");
    EXPECT_EQ(serial.GetValue(), "");  // never given a value
    serial.SetValue("");
    EXPECT_EQ(serial.GetValue(), "x");
    // Spaces are kept as typed, both around the text and inside it.
    serial.SetValue("  A 1 ");
    EXPECT_EQ(serial.GetValue(), "  A 1 ");
    EXPECT_EQ(serial.ToXml().GetAttributeValue(xmldef::type), "string");
}

TEST(ParameterListTest, ParsesInOrderAndStopsAtTheFirstRejection) {
    StringParameter first("first", "", "", "f");
    EnumerationParameter mode("mode", "", "", "a");
    mode.AddOption("a", "", "");
    StringParameter last("last", "", "", "l");
    ParameterList list;
    // An empty list gives an element without a tag or children.
    EXPECT_EQ(list.ToXml().GetTag(), "");
    EXPECT_EQ(list.ToXml().GetObjectCount(), 0u);
    // The list works on these objects themselves and not on copies: Parse changes what first and
    // last return. They are declared before the list and so outlive it.
    list.Insert(&first);
    list.Insert(&mode);
    list.Insert(&last);

    // An attribute that matches no parameter is ignored, and a parameter without an attribute
    // takes its default, as last does with "l".
    XmlObject request = RequestWith("unrelated", "1");
    request.SetAttribute("first", "one");
    list.Parse(request);
    EXPECT_EQ(first.GetValue(), "one");
    EXPECT_EQ(last.GetValue(), "l");

    // Parse follows the order of insertion: first is read, mode refuses "nope" and the exception
    // ends the pass. last is never reached and keeps "l" although the request says "changed".
    request.SetAttribute("mode", "nope");
    request.SetAttribute("last", "changed");
    EXPECT_THROW(list.Parse(request), FrontendError);
    EXPECT_EQ(last.GetValue(), "l");

    XmlObject element = list.ToXml();
    // The children come in insertion order too, which puts mode at index 1.
    ASSERT_EQ(element.GetObjectCount(), 3u);
    EXPECT_EQ(element.GetObjects()[1].GetAttributeValue(xmldef::name), "mode");
}

}  // namespace
