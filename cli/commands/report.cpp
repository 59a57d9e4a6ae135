// report: one self-contained HTML file of the rack (cli/report/), and its data as JSON.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "rack/firmware_shortfall.h"
#include "rack/identified_rack.h"
#include "report/report_data.h"
#include "report/report_file.h"
#include "report/report_json.h"
#include "report/report_page.h"
#include "report/report_tests.h"
#include "session/session.h"
#include "shell/command.h"
#include "shell/notice.h"
#include "shell/translation.h"
#include "vex/strings.h"
#include "vex/xmldef.h"
#include "view/result_view.h"

namespace {

// The entry below refers to this function before its body. The body checks names and targets
// first, then discovers, optionally runs tests, and writes the files last, so an early refusal
// costs no work on the rack.
int RunReport(Session& session, const std::vector<std::string>& args);

// True marks an option that takes a value, and the third member is its one letter form. RunReport
// compares these names as strings, so a renamed option has to be changed there too.
const std::vector<CommandOption> kReportOptions = {
    {"run-tests", false}, {"output", true, 'o'}, {"json", true}};

VEXHOST_COMMAND(
    Report, "report",
    "report [--run-tests] [-o|--output FILE] [--json FILE]\n"
    "      discovers the rack and writes one HTML file that shows it: a drawing of each\n"
    "      enclosure with the parts it reported, by state, each enclosure's parts and\n"
    "      health, the test results, a verdict and a summary. FILE defaults to\n"
    "      rack-report-NAME-DATE-TIME.html here; an existing file is replaced only when it\n"
    "      is an earlier report, and that is said. --run-tests runs the tests that need no\n"
    "      operator (prompting ones too with --answers), once per chassis they apply to;\n"
    "      --json writes the same data as JSON. Exit 0 when the report was written, 1 when\n"
    "      it could not be",
    kReportOptions, kFormatsText, RunReport)

// "2024-05-17T14:03:09+02:00"
std::string IsoTime(const std::tm& local) {
    // The longest form needs 24 characters and a terminator. %z gives the offset as "+0200", so
    // the colon is inserted two places before the end to make "+02:00"; the size check keeps that
    // position inside the string.
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string time = text;
    if (time.size() >= 5)
        time.insert(time.size() - 2, ":");
    return time;
}

// The rack's name as part of a file name: letters, digits, '.', '_' and '-', other runs
// turned into one '-'.
std::string FileNamePart(const std::string& name) {
    // "Rack #1 (east)" becomes "Rack-1-east": the space gives a '-', the '#' after it adds none,
    // and the one left by the closing bracket is trimmed. A slash is replaced too, so the name
    // cannot point into another directory. A name of such characters alone gives "".
    std::string out;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (plain)
            out += c;
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && (out.back() == '-' || out.back() == '.'))
        out.pop_back();
    // Removing leading dots and dashes leaves a part that starts with a letter, digit or
    // underscore, or is empty.
    while (!out.empty() && (out.front() == '-' || out.front() == '.'))
        out.erase(0, 1);
    return out;
}

std::string HostName() {
    // The zeroed array and the length of one less keep a terminator in place even if gethostname
    // cuts a long name and writes none.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "";
    return name;
}

ReportHeader MakeHeader(Session& session, const std::tm& local) {
    ReportHeader header;
    header.time = IsoTime(local);
    header.host = HostName();
    XmlObject version;
    // An answer that cannot be parsed leaves the field as it was constructed; a missing version
    // does not stop the report.
    if (ParseAnswer(session.Execute(session.NewCommand("getDiagVersion").GetXmlString()), version))
        header.componentVersion = version.GetContent();
    // The symbol is the address of a std::string object in the library, not a function. Reading it
    // requires that the library and this program use the same std::string layout.
    if (auto* tag = static_cast<const std::string*>(session.Symbol("vex_version")))
        header.libraryVersion = *tag;
    header.vexhostVersion = VEXHOST_VERSION;
    return header;
}

bool Exists(const std::string& path) {
    return !path.empty() && access(path.c_str(), F_OK) == 0;
}

// Writes the file; an earlier report it replaces (replaced says whether one was there
// when the run began) is named on standard error, so a second report never silently
// takes the place of the first.
bool Write(const std::string& path, const std::string& content, const char* marker, bool replaced) {
    std::string problem;
    if (!WriteReportFile(path, content, marker, problem)) {
        Error("%s\n", problem.c_str());
        return false;
    }
    if (replaced)
        Notice("%s",
               strprintf(Tr("replaced the earlier report %s\n").c_str(), path.c_str()).c_str());
    return true;
}

// The firmware test below its minimum answers no reason of its own: the chassis' firmware
// from the identification and the minimum the report ran it with say it.
void ExplainFirmwareFailures(const XmlObject& device, const IdentifiedRack& rack,
                             std::vector<TestRecord>& tests) {
    const XmlObject* entry = nullptr;
    for (const XmlObject* test : device.FindObjects(xmldef::test))
        if (test->GetAttributeValue(xmldef::name, "") == kFirmwareTest)
            entry = test;
    if (entry == nullptr)
        return;
    const std::string minimum = FirmwareMinimum(*entry, nullptr);
    for (TestRecord& record : tests) {
        if (record.outcome != TestOutcome::kRan || !FirmwareFailedWithoutReason(record.result))
            continue;
        for (const IdentifiedChassis& chassis : rack.chassis)
            if (chassis.index == record.chassis && chassis.reported)
                record.explanation = FirmwareShortfall(chassis.Get("chassisCtrlrFWRev"), minimum);
    }
}

int RunReport(Session& session, const std::vector<std::string>& args) {
    const Command& self = *CommandRegistry::Find("report");
    if (!args.empty())
        return UsageError(self, Tr("too many arguments"));
    std::string output, json;
    bool runTests = false;
    for (const auto& option : session.GetOptions().commandOptions) {
        if (option.first == "run-tests")
            runTests = true;
        else if (option.first == "output")
            output = option.second;
        else if (option.first == "json")
            json = option.second;
    }
    if ((output.empty() && session.GetOptions().HasCommandOption("output")) ||
        (json.empty() && session.GetOptions().HasCommandOption("json")))
        return UsageError(self, Tr("an empty file name"));
    if (!json.empty() && json == output)
        return UsageError(self, Tr("the HTML and the JSON cannot go to the same file"));

    bool replacesOutput = Exists(output);
    const bool replacesJson = Exists(json);
    // A file that is not ours is refused before the rack is queried (and checked again when
    // written).
    for (const auto& target :
         {std::make_pair(output, kReportMarker), std::make_pair(json, kReportJsonMarker)}) {
        std::string problem;
        if (!target.first.empty() && !MayReplace(target.first, target.second, problem)) {
            Error("%s\n", problem.c_str());
            return kExitNotPassed;
        }
    }

    // The drawing needs the identification, which only a discovery gives (a state file
    // restores the devices, not their topology).
    const int discovery = session.Discover();
    if (discovery >= 0)
        return discovery;
    const XmlObject* device = nullptr;
    for (const XmlObject* found : session.DiscoveryAnswer().FindObjects(xmldef::device))
        if (IsRackDevice(*found)) {
            device = found;
            break;
        }
    if (device == nullptr) {
        Error("%s", Tr("rack discovery found no rack device\n").c_str());
        return kExitDiscoveryFailed;
    }

    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    ReportData data;
    data.rack = BuildIdentifiedRack(*device);
    data.header = MakeHeader(session, local);
    // The page's language tag in the chosen language's catalogue ("de"); "en" without one.
    data.header.language = Tr("en");
    data.testsRequested = runTests;
    if (runTests) {
        data.tests = PlanTests(*device, data.rack, session.GetOptions().hasAnswers);
        const int status = RunPlannedTests(session, data.rack.device, data.tests);
        if (status != kGoOn)
            return status;
        ExplainFirmwareFailures(*device, data.rack, data.tests);
    }

    if (output.empty()) {
        // The time to the second, so that a second report of the same rack gets a name of
        // its own; no ':' in it, for the file systems and ticket systems that refuse one.
        // Two reports within one second: the second gets "-2", and so on.
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
        std::string name = FileNamePart(data.rack.name);
        if (name.empty())
            name = FileNamePart(data.rack.device);
        const std::string base = "rack-report-" + name + "-" + stamp;
        output = base + ".html";
        for (int n = 2; Exists(output) && n < 1000; ++n)
            output = base + "-" + std::to_string(n) + ".html";
        replacesOutput = Exists(output);  // only after a thousand in one second
    }
    if (!Write(output, ReportPage(data, RandomNonce()), kReportMarker, replacesOutput))
        return kExitNotPassed;
    if (!json.empty() &&
        !Write(json, ReportJson(data).dump(2, ' ', false, Json::error_handler_t::replace) + "\n",
               kReportJsonMarker, replacesJson))
        return kExitNotPassed;
    std::printf("%s\n", output.c_str());
    if (!json.empty())
        std::printf("%s\n", json.c_str());
    return kExitAnswer;
}

}  // namespace
