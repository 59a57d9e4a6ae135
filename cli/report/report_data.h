// Everything a rack report shows: who made it and when, the rack as the one rack model
// gives it (with its fault classification), and the tests that ran or were left out.
#pragma once

#include <string>
#include <vector>

#include "rack/identified_rack.h"
#include "vex/xml_object.h"

struct ReportHeader {
    std::string time;  // local time, ISO 8601 with the offset
    std::string host;
    std::string componentVersion;  // the component's diagnostics version
    std::string libraryVersion;    // the component library's version tag
    std::string vexhostVersion;
    std::string language = "en";  // of the page's own texts, for <html lang>
};

// How a test of the report ended up.
enum class TestOutcome {
    kRan,         // result holds the component's test result
    kNotChecked,  // its expected value is the site's, which the report cannot know
    kNotRun,      // left out on purpose; reason says why
};

struct TestRecord {
    std::string test;
    int chassis = -1;  // -1 for a test of the whole rack
    TestOutcome outcome = TestOutcome::kRan;
    std::string reason;       // for kNotChecked and kNotRun, in English (the JSON's)
    std::string shownReason;  // the same in the page's language
    XmlObject result;         // the test result element, for kRan
    // What the result does not say itself: for the firmware test below its minimum, the
    // chassis' firmware and the minimum (firmware_shortfall.h). Not in the JSON, whose
    // rack holds both.
    std::string explanation;

    // "passed", "failed", ... for kRan; "notChecked" or "notRun" otherwise.
    std::string State() const;
};

struct ReportData {
    ReportHeader header;
    IdentifiedRack rack;
    bool testsRequested = false;  // --run-tests
    std::vector<TestRecord> tests;

    int FailedTests() const;
};
