/*
 * Builds the JSON document of a report from ReportData, with the rack from RackJson and one
 * TestJson entry for each test. An entry has the same keys whatever the outcome of its test, so a
 * consumer need not check for missing ones.
 */
#include "report/report_json.h"

#include "vex/xmldef.h"

namespace {

// An empty text becomes null, which marks a value that is not there.
Json OrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

Json TestJson(const TestRecord& test) {
    // A test of the whole rack has chassis -1, written as null.
    Json entry = {{"test", test.test},
                  {"chassis", test.chassis < 0 ? Json(nullptr) : Json(test.chassis)},
                  {"state", test.State()},
                  {"reason", OrNull(test.reason)}};
    std::string output;
    if (test.outcome == TestOutcome::kRan) {
        entry["testTime"] = OrNull(test.result.GetAttributeValue(xmldef::testTime, ""));
        Json errors = ErrorsJson(test.result);
        entry["errors"] = errors;
        // Several output elements are joined without a separator; none gives "".
        for (const XmlObject* element : test.result.FindObjects(xmldef::output))
            output += element->GetContent();
    } else {
        entry["testTime"] = nullptr;
        entry["errors"] = Json::array();
    }
    entry["output"] = output;
    return entry;
}

}  // namespace

Json ReportJson(const ReportData& data) {
    Json document = JsonDocument("report");
    document["device"] = data.rack.device;
    document["header"] = {{"time", data.header.time},
                          {"host", data.header.host},
                          {"componentVersion", data.header.componentVersion},
                          {"libraryVersion", OrNull(data.header.libraryVersion)},
                          {"vexhostVersion", data.header.vexhostVersion}};
    document["rack"] = RackJson(data.rack);
    document["testsRun"] = data.testsRequested;
    Json tests = Json::array();
    for (const TestRecord& test : data.tests)
        tests.push_back(TestJson(test));
    document["tests"] = tests;
    document["testsNotPassed"] = data.FailedTests();
    return document;
}
