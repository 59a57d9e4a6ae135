// Test::Run: retries, outcomes and their error elements, cancellation, blocking, the busy
// flag, progress events and the catalogue entry.
#include <sched.h>

#include <thread>

#include "framework_fixture.h"
#include "test/numeric_parameter.h"
#include "vex/persist.h"
#include "vex/platform.h"

namespace {

// Gives null when the result has no error element, which is what the passing and canceled runs
// below expect. Call it again after assigning a new value to the result, because a pointer taken
// earlier belongs to the old tree.
const XmlObject* ErrorOf(const XmlObject& result) {
    return result.FindFirstMatch(xmldef::error);
}

// One row of the retry table. A row with rangeError set expects zero tries, because the value is
// refused before the body runs.
struct RetryCase {
    const char* retries;  // nullptr: attribute missing
    bool romTest;
    int expectedTries;
    bool rangeError;
};

class TestRuns : public FrameworkTest {
  protected:
    // The base fixture is set up first. The class name given here is the first half of keys such
    // as "FakeDevice.T1" that the error tests compare.
    void SetUp() override {
        FrameworkTest::SetUp();
        device.className = "FakeDevice";  // errors name the device's class
    }
    // GoogleTest builds a new fixture for each test, so a busy flag or description set in one test
    // does not reach the next.
    FakeDevice device;
};

// The number of tries is the retries plus one, so "5" gives six. A missing, empty, negative or
// non-numeric value falls back to one retry, hence two tries, while "2abc" is read as 2 and gives
// three. "6" is over the limit and fails the run, except for a ROM test, which ignores the
// attribute and tries once.
TEST_F(TestRuns, RetryAttributeGivesTheNumberOfTries) {
    const RetryCase cases[] = {
        {nullptr, false, 2, false}, {"0", false, 1, false},    {"5", false, 6, false},
        {"6", false, 0, true},      {"x", false, 2, false},    {"", false, 2, false},
        {"-3", false, 2, false},    {"2abc", false, 3, false}, {"5", true, 1, false},
        {"6", true, 1, false},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.retries ? c.retries : "(missing)");
        ScriptedTest test(&device);
        test.SetRomTest(c.romTest);
        // This single entry has to serve all tries of a row: the run must still end failed after
        // six of them.
        test.outcomes = {Outcome::Fail};
        XmlObject request = Request({});
        // A null pointer leaves the attribute out altogether, which is a different case from the
        // row with an empty string.
        if (c.retries)
            request.SetAttribute(xmldef::retries, c.retries);
        XmlObject result(test.Run(request));
        EXPECT_EQ(test.Tries(), c.expectedTries);
        EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::failed);
        const XmlObject* error = ErrorOf(result);
        ASSERT_NE(error, nullptr);
        // A body that merely returns false gives no reason, so the result carries the placeholder
        // text. A refused retry count brings its own error.
        EXPECT_EQ(
            error->GetAttributeValue(xmldef::errorCode),
            c.rangeError ? "Parameter outside acceptable range" : "Missing Error Description");
        // Setup belongs to the run and not to the try: the "5" row makes six tries after one
        // setup. With a refused count, setup is not reached.
        EXPECT_EQ(test.setups, c.rangeError ? 0 : 1);
    }
}

// The request has no retries attribute, so the default of one retry leaves room for the second
// try.
TEST_F(TestRuns, FailThenPassPassesOnTheSecondTry) {
    ScriptedTest test(&device);
    test.outcomes = {Outcome::Fail, Outcome::Pass};
    XmlObject request = Request({});
    XmlObject result(test.Run(request));
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::passed);
    EXPECT_EQ(result.GetAttributeValue(xmldef::percentComplete), "100");
    // The body sees the number of its try in the request, counted from 1.
    EXPECT_EQ(test.tryAttributes, (std::vector<std::string>{"1", "2"}));
    // Run writes the try number into the caller's own request, and the last one stays there
    // afterwards. This is why the tests build a new request before running again.
    EXPECT_EQ(request.GetAttributeValue(xmldef::currentTry), "2");
    EXPECT_EQ(test.GetCurrentTry(), 2);
    // The failure of the first try must leave no trace in a result that passed.
    EXPECT_EQ(ErrorOf(result), nullptr);
    EXPECT_EQ(test.cleanups, 1);

    // Begin and Pass each send a progress event; the result itself is not sent.
    std::vector<XmlObject> events = host.Documents(xmldef::diagUpdate);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].GetAttributeValue(xmldef::currentState), xmldef::running);
    EXPECT_EQ(events[0].GetAttributeValue(xmldef::percentComplete), "0");
    EXPECT_EQ(events[0].GetAttributeValue(xmldef::device), "Rack0");
    EXPECT_EQ(events[1].GetAttributeValue(xmldef::currentState), xmldef::passed);
    EXPECT_TRUE(host.Documents(xmldef::testResult).empty());

    // The host reads events and results by position as well as by name.
    const std::vector<std::string> eventOrder{"device",          "test", "percentComplete",
                                              "currentState",    "loop", "recordNum",
                                              "OperationCaption"};
    EXPECT_EQ(AttributeNames(events[0]), eventOrder);
    // The result has the attributes of an event in the same order, with the test time added at the
    // end.
    std::vector<std::string> resultOrder = eventOrder;
    resultOrder.push_back("testTime");
    EXPECT_EQ(AttributeNames(result), resultOrder);
}

// A kind of exception thrown by the body and the error element it must turn into. The last field
// is just a part of the text, since the processor number that follows differs from run to run.
struct ThrowCase {
    Outcome outcome;
    const char* errorCode;
    const char* key;
    const char* detailPart;
};

// A VexError keeps its own code and is keyed by device class and test name. Other exception types
// become an internal error with a general key, and their text names the device and test instead. A
// thrown int has no text to show, which leaves the empty place between two commas.
TEST_F(TestRuns, LastTryFailureBecomesTheErrorElement) {
    device.SetDescription("Rack");
    const ThrowCase cases[] = {
        // Errors from the body arrive as plain VexErrors, so even a FrontendError is
        // cross-referenced to the device class and the test.
        {Outcome::ThrowVex, "Bad data", "FakeDevice.T1", "Rack, detail, Ran on CPU "},
        {Outcome::ThrowFrontend, "Bad input", "FakeDevice.T1", "Rack, detail, Ran on CPU "},
        {Outcome::ThrowCString, "Velmor Diagnostics internal error", "frontEnd.frontEnd",
         "Rack, Rack0, T1, boom, Ran on CPU "},
        {Outcome::ThrowRuntime, "Velmor Diagnostics internal error", "frontEnd.frontEnd",
         "Rack0, T1, runtime trouble"},
        {Outcome::ThrowString, "Velmor Diagnostics internal error", "frontEnd.frontEnd",
         "Rack0, T1, string trouble"},
        {Outcome::ThrowInt, "Velmor Diagnostics internal error", "frontEnd.frontEnd",
         "Rack0, T1, , Ran on CPU"},
    };
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.errorCode);
        ScriptedTest test(&device);
        test.outcomes = {c.outcome};
        // With no retries the first try is also the last, so its exception is reported and not
        // dropped in favour of another try.
        XmlObject request = Request({{xmldef::retries, "0"}});
        XmlObject result(test.Run(request));
        EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::failed);
        const XmlObject* error = ErrorOf(result);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->GetAttributeValue(xmldef::errorCode), c.errorCode);
        EXPECT_EQ(error->GetAttributeValue(xmldef::key), c.key);
        EXPECT_NE(error->GetContent().find(c.detailPart), std::string::npos) << error->GetContent();
        EXPECT_EQ(test.cleanups, 0);  // the guarded part ended by an exception
    }
}

// A VexError or FrontendError costs one try and the run goes on: here tries 1 and 2 throw, try 3
// passes, and the other three allowed are not used. Another type of exception ends the run at
// once, whatever retries remain.
TEST_F(TestRuns, EarlierVexErrorsAreForgottenButOtherExceptionsEndTheRun) {
    ScriptedTest recovers(&device);
    recovers.outcomes = {Outcome::ThrowVex, Outcome::ThrowFrontend, Outcome::Pass};
    XmlObject request = Request({{xmldef::retries, "5"}});
    EXPECT_EQ(XmlObject(recovers.Run(request)).GetAttributeValue(xmldef::currentState),
              xmldef::passed);
    EXPECT_EQ(recovers.Tries(), 3);

    ScriptedTest stops(&device);
    // The Pass entry must not be reached. If the run did go on after the first exception, it would
    // end passed and show two tries.
    stops.outcomes = {Outcome::ThrowCString, Outcome::Pass};
    request = Request({{xmldef::retries, "5"}});
    EXPECT_EQ(XmlObject(stops.Run(request)).GetAttributeValue(xmldef::currentState),
              xmldef::failed);
    EXPECT_EQ(stops.Tries(), 1);
}

// Setup and parameter parsing come before the loop of tries, so their errors are not retried and
// the body is not entered.
TEST_F(TestRuns, ErrorsOutsideTheTriesFailWithoutATry) {
    ScriptedTest setupFails(&device);
    // Thrown from setup, a FrontendError keeps the general key. The same type thrown from a try is
    // keyed by device class and test, as the table above shows.
    setupFails.onSetup = [](ScriptedTest&) { throw FrontendError("No cable", ""); };
    XmlObject request = Request({});
    XmlObject result(setupFails.Run(request));
    EXPECT_EQ(setupFails.Tries(), 0);
    ASSERT_NE(ErrorOf(result), nullptr);
    EXPECT_EQ(ErrorOf(result)->GetAttributeValue(xmldef::key), "frontEnd.frontEnd");

    // A parameter that rejects its value fails the run before the first try.
    ScriptedTest rejects(&device);
    NumericParameter<int> count;
    rejects.onSetParameters = [&] {
        // The accepted range is 0 to 10, so the 11 in the request below is the first value past
        // its upper end.
        count.Set("count", "Count", "How many", 1, 0, 10);
        rejects.AddParameter(&count);
    };
    request = Request({{"count", "11"}});
    result = XmlObject(rejects.Run(request));
    EXPECT_EQ(rejects.Tries(), 0);
    ASSERT_NE(ErrorOf(result), nullptr);
    EXPECT_EQ(ErrorOf(result)->GetAttributeValue(xmldef::errorCode),
              "Parameter outside acceptable range");
}

TEST_F(TestRuns, CancelBeforeTheNextTryOrAfterTheLastGivesCanceled) {
    // During a try that is not the last: the next try is not started.
    ScriptedTest early(&device);
    early.outcomes = {Outcome::Fail};
    early.onTry = [](ScriptedTest& t) { t.Cancel(); };
    // Three retries would allow four tries, but the cancel made during the first one stops the run
    // there.
    XmlObject request = Request({{xmldef::retries, "3"}});
    XmlObject result(early.Run(request));
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::canceled);
    EXPECT_EQ(early.Tries(), 1);
    EXPECT_EQ(early.cleanups, 1);

    // During the last try of a passing run: the cancel check comes first.
    ScriptedTest last(&device);
    last.onTry = [](ScriptedTest& t) { t.Cancel(); };
    request = Request({{xmldef::retries, "0"}});
    result = XmlObject(last.Run(request));
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::canceled);
    EXPECT_EQ(last.cleanups, 1);
    // Abort sends no event: only Begin's.
    EXPECT_EQ(host.Documents(xmldef::diagUpdate).size(), 2u);

    // During the last try of a failing run, whether the body returns false or throws: the
    // run ends canceled, without the try's error, and cleans up.
    for (Outcome outcome : {Outcome::Fail, Outcome::ThrowVex, Outcome::ThrowFrontend}) {
        ScriptedTest failing(&device, "T1", {outcome});
        failing.onTry = [](ScriptedTest& t) { t.Cancel(); };
        request = Request({{xmldef::retries, "0"}});
        result = XmlObject(failing.Run(request));
        EXPECT_EQ(failing.Tries(), 1);
        EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::canceled);
        EXPECT_EQ(ErrorOf(result), nullptr);
        // Cleanup runs here even when the body threw. Without a cancel, a throwing last try skips
        // it, as the error table expects.
        EXPECT_EQ(failing.cleanups, 1);
    }

    // A cancel that came before the run is lost.
    ScriptedTest before(&device);
    // Run clears the cancel flag when it starts, so a cancel has an effect only while a run is in
    // progress.
    before.Cancel();
    request = Request({});
    EXPECT_EQ(XmlObject(before.Run(request)).GetAttributeValue(xmldef::currentState),
              xmldef::passed);
}

// The busy check comes before setup, so a blocked run goes through no stage of the test. It still
// returns a result and sends one event to tell the host.
TEST_F(TestRuns, BusyDeviceBlocksWithoutTouchingTheTest) {
    device.SetBusyFlag(true);
    ScriptedTest test(&device);
    XmlObject request = Request({});
    XmlObject result(test.Run(request));
    EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::blocked);
    EXPECT_EQ(result.GetAttributeValue(xmldef::percentComplete), "0");
    // None of the three counters can be negative, so a sum of zero means that each is zero.
    EXPECT_EQ(test.setups + test.Tries() + test.cleanups, 0);
    // The flag was set by someone else, so the blocked run must leave it as it found it.
    EXPECT_TRUE(device.IsBusy());
    ASSERT_EQ(host.Documents(xmldef::diagUpdate).size(), 1u);
}

TEST_F(TestRuns, LockingTestHoldsTheBusyFlagForItsRunOnly) {
    ScriptedTest test(&device);
    test.locks = true;
    bool busyDuringTry = false;
    // The flag has to be sampled inside the try, because it is already cleared when Run returns.
    test.onTry = [&](ScriptedTest&) { busyDuringTry = device.IsBusy(); };
    // A throwing body makes the run leave by its error path, which must release the flag too.
    test.outcomes = {Outcome::ThrowCString};
    XmlObject request = Request({});
    test.Run(request);
    EXPECT_TRUE(busyDuringTry);
    EXPECT_FALSE(device.IsBusy());

    // Even when the first event cannot be sent, the device is not left busy.
    component->SetCallback(nullptr);
    request = Request({});
    EXPECT_THROW(test.Run(request), VexError);
    EXPECT_FALSE(device.IsBusy());
}

// Without a device there is no result to read: the error leaves Run as an exception, before any
// event is sent.
TEST_F(TestRuns, WithoutDeviceRunThrowsAndSendsNothing) {
    ScriptedTest test(nullptr);
    XmlObject request = Request({});
    try {
        test.Run(request);
        FAIL() << "no error";
    } catch (VexError& error) {
        EXPECT_EQ(error.GetMessage(), "Device not found");
    }
    EXPECT_EQ(host.Count(), 0u);
    // Its events would carry no device attribute.
    EXPECT_FALSE(test.CreateEventObject(xmldef::diagUpdate).HasAttribute(xmldef::device));
}

// The percentage is current times 100 divided by total, with the fraction dropped: 1 of 3 gives
// 33. A total of zero counts as complete and gives 100, and a current value above the total is not
// capped, so 3 of 2 gives 150.
TEST_F(TestRuns, ProgressIsUnsignedPercentArithmetic) {
    ScriptedTest test(&device);
    const struct {
        unsigned current, total;
        int percent;
    } cases[] = {{1, 3, 33}, {5, 0, 100}, {3, 2, 150}, {0, 7, 0}};
    for (const auto& c : cases) {
        test.SetProgress(c.current, c.total);
        EXPECT_EQ(test.GetPercentComplete(), c.percent) << c.current << "/" << c.total;
    }
    test.SetOperationCaption("Reading");
    XmlObject last = host.Documents(xmldef::diagUpdate).back();
    EXPECT_EQ(last.GetAttributeValue(xmldef::OperationCaption), "Reading");
    // Four progress calls and one caption change, each of which sends an event.
    EXPECT_EQ(host.Documents(xmldef::diagUpdate).size(), 5u);
}

// The content joins device description, error detail and processor with commas, and an empty part
// is left out together with its comma. The code "Broken" is not part of this text.
TEST_F(TestRuns, ErrorObjectNamesDeviceErrorAndProcessor) {
    device.SetDescription("Rack");
    ScriptedTest test(&device);
    // A fixed processor number allows the whole text to be compared, not just a part of it.
    test.SetLastCpu(1);
    VexError error("Broken", "Bad data");
    test.SetErrorObject(error);
    EXPECT_EQ(test.GetErrorObject().GetContent(), "Rack, Bad data, Ran on CPU 1");

    device.SetDescription("");
    VexError bare("Broken", "");
    test.SetErrorObject(bare);
    EXPECT_EQ(test.GetErrorObject().GetContent(), "Ran on CPU 1");
}

// The output is rewound between tries but not emptied. The second try writes "ab" over the first
// two of the nine characters in "long text", and the other seven, "ng text", stay behind.
TEST_F(TestRuns, OutputOfALongerEarlierTryRemainsAtTheEnd) {
    ScriptedTest test(&device);
    test.outcomes = {Outcome::Fail, Outcome::Pass};
    test.onTry = [](ScriptedTest& t) {
        t.Output() << (t.GetCurrentTry() == 1 ? "long text" : "ab");
    };
    XmlObject request = Request({});
    XmlObject result(test.Run(request));
    EXPECT_EQ(result.FindFirstMatch(xmldef::output)->GetContent(), "abng text");
}

TEST_F(TestRuns, CatalogueEntryListsFlagsRetriesAndEachParameterOnce) {
    ScriptedTest test(&device);
    NumericParameter<int> count;
    test.onSetParameters = [&] {
        count.Set("count", "Count", "How many", 1, 0, 10);
        test.AddParameter(&count);
    };
    // The parameters are declared here and again by the run below. The second round must replace
    // the first, or "count" would be listed twice.
    test.DeclareParameters();
    XmlObject request = Request({});
    test.Run(request);  // declares the parameters again

    XmlObject entry(test.GetXmlString());
    EXPECT_EQ(entry.GetTag(), xmldef::test);
    const char* order[] = {"name",           "caption",           "description",  "interactive",
                           "requiresMedia",  "requiresEquipment", "quick",        "complete",
                           "requiresWindow", "localOnly",         "singleThread", "destructive",
                           "romTest",        "fieldtest"};
    // This has to be an ASSERT, because the loop below indexes the attributes by position and
    // would read past the end of a shorter list.
    ASSERT_EQ(entry.GetAttributes().size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ(entry.GetAttributes()[i].first, order[i]);
    auto parameters = entry.FindObjects(xmldef::parameter);
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0]->GetAttributeValue(xmldef::name), xmldef::retries);
    EXPECT_EQ(parameters[0]->GetAttributeValue(xmldef::max), "5");
    EXPECT_EQ(parameters[0]->GetAttributeValue(xmldef::defaultValue), "1");
    EXPECT_EQ(parameters[1]->GetAttributeValue(xmldef::name), "count");

    test.SetRomTest(true);
    // The three extra attributes come after this call; the exact count of attributes checked above
    // shows that they are absent until then.
    test.SetCatalogExtras(true, 30, "No rack");
    entry = XmlObject(test.GetXmlString());
    EXPECT_EQ(entry.FindObjects(xmldef::parameter).size(), 1u);  // no retry parameter
    EXPECT_EQ(entry.GetAttributeValue(xmldef::romTest), "1");
    EXPECT_EQ(entry.GetAttributeValue(xmldef::runMeNow), "1");
    EXPECT_EQ(entry.GetAttributeValue(xmldef::disableUITime), "30");
    EXPECT_EQ(entry.GetAttributeValue(xmldef::unavailable), "No rack");
}

// DirectDoRun reads the parameters from the request and returns what the body returns. It skips
// setup and sends the host nothing, so a caller learns of the failure from the false return alone.
TEST_F(TestRuns, DirectDoRunParsesParametersAndRunsTheBodyOnly) {
    ScriptedTest test(&device);
    NumericParameter<int> count;
    test.onSetParameters = [&] {
        count.Set("count", "Count", "How many", 1, 0, 10);
        test.AddParameter(&count);
    };
    test.outcomes = {Outcome::Fail};
    EXPECT_FALSE(test.DirectDoRun(Request({{"count", "4"}})));
    EXPECT_EQ(count.GetValue(), 4);
    EXPECT_EQ(test.setups, 0);
    EXPECT_EQ(host.Count(), 0u);
}

// The parameter list holds pointers to objects owned elsewhere, here the local count. A copy
// therefore starts with an empty list, while plain settings such as the caption and the device
// pointer are carried over.
TEST_F(TestRuns, CopyHasItsOwnPromptAndNoBorrowedParameters) {
    ScriptedTest test(&device);
    NumericParameter<int> count;
    test.onSetParameters = [&] { test.AddParameter(&count); };
    test.DeclareParameters();
    test.SetCaption("Caption");
    ScriptedTest copy(test);
    EXPECT_EQ(copy.GetCaption(), "Caption");
    EXPECT_EQ(copy.GetDevice(), &device);
    EXPECT_NE(copy.GetPrompt(), test.GetPrompt());
    EXPECT_TRUE(copy.GetParameterList().GetParameters().empty());
}

TEST_F(TestRuns, PersistedFieldsSurviveARoundTrip) {
    const std::string path = ::testing::TempDir() + "fwb_test_state.bin";
    ScriptedTest original(nullptr, "Persisted");
    original.SetCaption("Cap");
    original.SetInteractive(true);
    original.SetCatalogExtras(true, 12, "why");
    original.SetStatus(xmldef::failed);
    // The cancel flag is part of the stored state, so it is set here to be looked for after
    // reading.
    original.Cancel();
    {
        optstream out(path);
        out.WriteObject(original);
        // Closing before the file is read makes sure the data has been written out, and the
        // returned value reports a failed write.
        ASSERT_TRUE(out.close());
    }
    // The empty name differs from the stored one, so "Persisted" can only come from the file.
    ScriptedTest restored(nullptr, "");
    iptstream in(path);
    ASSERT_TRUE(in.good()) << in.error();
    in.ReadObject(restored);
    EXPECT_EQ(restored.GetName(), "Persisted");
    EXPECT_EQ(restored.GetCaption(), "Cap");
    EXPECT_TRUE(restored.IsInteractive());
    EXPECT_TRUE(restored.IsCanceled());
    EXPECT_EQ(restored.GetStatus(), xmldef::failed);
    EXPECT_EQ(XmlObject(restored.GetXmlString()).GetAttributeValue(xmldef::unavailable), "why");
    // Nothing may be left over. Remaining bytes would mean that reading takes fewer fields than
    // writing puts out.
    EXPECT_EQ(in.Remaining(), 0u);
    std::remove(path.c_str());
}

TEST_F(TestRuns, EachTryLeavesTheThreadOnEveryAvailableProcessor) {
    const uint64_t every = dvmGetCpuAvailMask();
    // Clearing the lowest set bit leaves zero when the mask has at most one processor. For
    // example, binary 1000 gives 0 and skips the test, while 1010 gives 1000 and goes on.
    if ((every & (every - 1)) == 0)
        GTEST_SKIP() << "needs two processors";
    ScriptedTest test(&device);
    test.outcomes = {Outcome::Fail, Outcome::Pass};
    // Affinity belongs to a thread, so the narrowing is done on a separate one and does not affect
    // the tests that follow. The mask expression keeps the lowest set bit: binary 1100 becomes
    // 0100.
    std::thread([&] {
        // A host thread narrowed to one processor before the run.
        ASSERT_TRUE(dvmSetTaskAffinity(every & (~every + 1)));
        XmlObject request = Request({});
        test.Run(request);
        cpu_set_t set;
        // A pid of 0 asks for the calling thread, which is the one that ran the test.
        ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
        EXPECT_EQ(CPU_COUNT(&set), __builtin_popcountll(every));
    }).join();
}

}  // namespace
