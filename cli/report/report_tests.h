// The tests of vexhost report --run-tests: which of the rack device's tests run, on which
// chassis, and which the report leaves out and why.
//   - a test with a chassis number runs once for each chassis it applies to;
//   - the FRU verify/update test never runs: it can write into the rack, and its verify
//     job needs a file or an operator anyway;
//   - the power zone test is "not checked": its expected zone is the site's, not a default;
//   - prompting tests run only when --answers gives their answers.
#pragma once

#include <string>
#include <vector>

#include "rack/identified_rack.h"
#include "report/report_data.h"
#include "vex/xml_object.h"

class Session;

// One record per test and chassis in the device's test order; the records to run have
// outcome kRan and an empty result.
std::vector<TestRecord> PlanTests(const XmlObject& device, const IdentifiedRack& rack,
                                  bool hasAnswers);

// Runs the records to run, in order, filling their results. A test canceled with Ctrl-C
// leaves the ones after it not run. Returns kGoOn, or the exit status of a discovery that
// the component asked for and that failed.
int RunPlannedTests(Session& session, const std::string& device, std::vector<TestRecord>& tests);
