/*
 * Derives a test's state and the number of tests that did not pass from the recorded outcomes.
 */
#include "report/report_data.h"

#include "vex/xmldef.h"

std::string TestRecord::State() const {
    switch (outcome) {
        case TestOutcome::kNotChecked:
            return "notChecked";
        case TestOutcome::kNotRun:
            return "notRun";
        case TestOutcome::kRan:
            break;
    }
    return result.GetAttributeValue(xmldef::currentState, "");
}

int ReportData::FailedTests() const {
    int failed = 0;
    // A run whose result has no state counts as failed too.
    for (const TestRecord& test : tests)
        failed += test.outcome == TestOutcome::kRan && test.State() != xmldef::passed;
    return failed;
}
