#include <gtest/gtest.h>

#include "component/entry_points.h"
#include "component_fixture.h"
#include "vex/trace.h"
#include "vex/translate.h"

namespace {

using LifeCycle = ComponentApiTest;
using Dispatch = ComponentApiTest;

TEST_F(LifeCycle, UninitialisedComponentAnswersWithTheErrorDocument) {
    EXPECT_FALSE(api.IsInitialized());
    // Both calls are made while the list is built, before the loop body runs, so both answers come
    // from a component that was not yet initialised.
    for (const std::string& answer :
         {api.Execute("<getDiagVersion/>"), api.RegisterCallback(&EventRecorder::Callback)}) {
        XmlObject error = Parse(answer);
        EXPECT_EQ(error.GetTag(), "error");
        EXPECT_EQ(error.GetAttributeValue("errorCode"), "Uninitialized Test Component");
    }
    api.Uninitialize(Config(statePath).c_str());  // nothing to save, nothing happens
    EXPECT_NE(access(statePath.c_str(), F_OK), 0);

    api.Initialize(Config().c_str());
    EXPECT_TRUE(api.IsInitialized());
    api.Initialize(Config().c_str());  // a live component is replaced
    EXPECT_TRUE(api.IsInitialized());
    api.Uninitialize(nullptr);
    EXPECT_FALSE(api.IsInitialized());

    // The language is compared with itself before and after, so the test does not depend on which
    // one is set. A null argument must leave it alone.
    const std::string language = TranslatorLanguage();
    api.InitializeTCTranslator(nullptr);
    EXPECT_EQ(TranslatorLanguage(), language);
}

// Calls the raw function because Execute would free each result at once. Two calls give a stack of
// 2, one free leaves 1 with the first answer on top, and the next empties it. No Initialize is
// needed, since error answers are stacked as well.
TEST_F(LifeCycle, ResultsAreFreedNewestFirst) {
    char* first = api.ExecuteXMLCommand("<getDiagVersion/>");
    char* second = api.ExecuteXMLCommand("<getDiagVersion/>");
    ASSERT_EQ(executeXMLCommandResultStack.size(), 2u);
    api.FreeLastExecuteXMLCommandResult();
    ASSERT_EQ(executeXMLCommandResultStack.size(), 1u);
    EXPECT_EQ(executeXMLCommandResultStack.top(), first);
    EXPECT_NE(first, second);
    api.FreeLastExecuteXMLCommandResult();
    api.FreeLastExecuteXMLCommandResult();  // empty: nothing happens
    api.FreeLastSetCallbackResult();
    EXPECT_TRUE(executeXMLCommandResultStack.empty());
}

// Trace starts switched off, so the first check shows that "true" does not turn it on. The second
// Initialize differs only in the value "1".
TEST_F(LifeCycle, OnlyDebugEnabledOneSwitchesTraceOn) {
    EnableDebugOutput(false);
    api.Initialize(Config("", "true").c_str());
    EXPECT_FALSE(IsDebugOutputEnabled());
    api.Initialize(Config("", "1").c_str());
    EXPECT_TRUE(IsDebugOutputEnabled());
    // The fixture's TearDown does not touch this switch, so it is turned off here for the tests
    // that follow.
    EnableDebugOutput(false);
}

// Initialize returns nothing, so a failure shows only in IsInitialized and in the message on
// standard error, which is why the capture starts before the call.
TEST_F(LifeCycle, AMalformedConfigurationLeavesTheComponentUninitialised) {
    ::testing::internal::CaptureStderr();
    api.Initialize("<configuration");
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(api.IsInitialized());
    EXPECT_NE(stderrText.find("vorlan: Initialize failed"), std::string::npos) << stderrText;
}

// A null errorCode means the code is not checked, whereas a null firstEvent means that no event
// may arrive. The value column is read only when attribute is set.
struct DispatchCase {
    const char* command;
    const char* tag;        // of the answer ("" for an empty answer)
    const char* attribute;  // checked when not null
    const char* value;
    const char* errorCode;   // of the error element in the answer, when not null
    const char* firstEvent;  // "CAPTION|DESCRIPTION", or null when none is sent
};

TEST_F(Dispatch, EachCommandTagIsRoutedWithoutRegardToCase) {
    api.Initialize(Config().c_str());
    api.RegisterCallback(&EventRecorder::Callback);
    const DispatchCase cases[] = {
        {"<getDiagVersion/>", "diagVersion", nullptr, nullptr, nullptr, nullptr},
        {"<GETDIAGVERSION/>", "diagVersion", nullptr, nullptr, nullptr, nullptr},
        {"<catalog/>", "catResult", nullptr, nullptr, nullptr, "Building Catalog|"},
        {"<RUNDIAGNOSIS device=\"none\"/>", "diagOutput", "currentState", "failed",
         "Device not found", nullptr},
        {"<runTest device=\"none\" test=\"t\"/>", "testResult", "currentState", "failed",
         "Device not found", nullptr},
        {"<cancelTest device=\"none\" test=\"t\"/>", "testResult", "currentState", "",
         "Device not found", nullptr},
        {"<diagRunBegin/>", "", nullptr, nullptr, nullptr, nullptr},
        {"<diagRunEnd><diagRun/></diagRunEnd>", "", nullptr, nullptr, nullptr, nullptr},
        {"<deviceAction device=\"none\"/>", "", nullptr, nullptr, nullptr, nullptr},
        {"<bogus/>", "error", "errorCode", "Invalid Command", nullptr,
         "Error|Invalid Command - ;bogus"},
        {"not a document", "error", "errorCode", "Malformed XML", nullptr, nullptr},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.command);
        // Without the reset, lines[0] below could be an event left by an earlier command.
        EventRecorder::Reset();
        const std::string answer = api.Execute(c.command);
        // An empty answer has no root element to parse, so the other columns are not used for
        // these rows.
        if (*c.tag == '\0') {
            EXPECT_EQ(answer, "");
            continue;
        }
        XmlObject element = Parse(answer);
        EXPECT_EQ(element.GetTag(), c.tag);
        if (c.attribute) {
            EXPECT_EQ(element.GetAttributeValue(c.attribute), c.value);
        }
        if (c.errorCode) {
            const XmlObject* error = element.FindFirstMatch("error");
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->GetAttributeValue("errorCode"), c.errorCode);
        }
        const auto lines = EventRecorder::EventLines();
        if (c.firstEvent == nullptr) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0], c.firstEvent);
        }
    }
    // The component must still work after the invalid and malformed commands, and the text is
    // compared whole.
    EXPECT_EQ(api.Execute("<getDiagVersion/>"), "<diagVersion>8.2.0.3058A</diagVersion>");
}

TEST_F(Dispatch, WithoutACallbackErrorsAreStillAnswered) {
    api.Initialize(Config().c_str());
    struct {
        const char* command;
        const char* errorCode;
    } cases[] = {
        {"<catalog/>", "Event callback not registered!"},
        {"<id/>", "Event callback not registered!"},
        {"<bogus/>", "Invalid Command"},
    };
    for (const auto& c : cases) {
        XmlObject answer = Parse(api.Execute(c.command));
        EXPECT_EQ(answer.GetTag(), "error") << c.command;
        EXPECT_EQ(answer.GetAttributeValue("errorCode"), c.errorCode) << c.command;
    }
    // A callback belongs to the component it was registered with: a new one has none.
    api.RegisterCallback(&EventRecorder::Callback);
    EXPECT_EQ(Parse(api.Execute("<catalog/>")).GetTag(), "catResult");
    api.Uninitialize(nullptr);
    api.Initialize(Config().c_str());
    EXPECT_EQ(Parse(api.Execute("<catalog/>")).GetAttributeValue("errorCode"),
              "Event callback not registered!");
}

// The device and its tests exist only in the state file, so a passed and a failed answer show that
// Initialize restored them and that the command's names select the right test.
TEST_F(Dispatch, RunAndCancelReachTheRestoredDevice) {
    InitializeWithDevice();
    XmlObject passed = Parse(api.Execute("<runTest device=\"dev0\" test=\"pass\" retries=\"0\"/>"));
    EXPECT_EQ(passed.GetAttributeValue("currentState"), "passed");
    XmlObject failed = Parse(api.Execute("<runTest device=\"dev0\" test=\"fail\" retries=\"0\"/>"));
    EXPECT_EQ(failed.GetAttributeValue("currentState"), "failed");
    // Events carry the name from this configuration, not the stored one.
    auto events = EventRecorder::WithTag("diagEvent");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().GetAttributeValue("component"), "libvorlan.so");

    // The earlier runs have already returned, so this cancels a test that is not running, and it
    // still reports Success.
    XmlObject cancel = Parse(api.Execute("<cancelTest device=\"dev0\" test=\"pass\"/>"));
    EXPECT_EQ(cancel.GetTag(), "diagOutput");
    EXPECT_EQ(cancel.GetAttributeValue("type"), "cancelTest");
    EXPECT_EQ(cancel.GetAttributeValue("status"), "Success");
    EXPECT_EQ(cancel.GetAttributeValue("loop"), "0");

    // An unknown test on a known device gives an error as the root element. An unknown device
    // instead gives a testResult with the error inside, as the routing table above expects.
    XmlObject unknownTest = Parse(api.Execute("<cancelTest device=\"dev0\" test=\"nope\"/>"));
    EXPECT_EQ(unknownTest.GetTag(), "error");
    EXPECT_EQ(unknownTest.GetAttributeValue("errorCode"), "Test not found");
}

}  // namespace
