// run: one test of one device, with its parameters; the outcome for a person or, with
// --xml, the result document.
#include <cstdio>
#include <cstdlib>

#include "rack/firmware_shortfall.h"
#include "rack/identified_rack.h"
#include "rack/parameter_values.h"
#include "rack/run_checks.h"
#include "session/session.h"
#include "shell/command.h"
#include "shell/notice.h"
#include "shell/translation.h"
#include "vex/strings.h"
#include "vex/xmldef.h"
#include "view/json_output.h"
#include "view/result_view.h"
#include "vorlan/vorlan.h"

namespace {

// Declared ahead of its body because the registration below needs the name.
int RunTestCommand(Session& session, const std::vector<std::string>& args);

// RunTestCommand requires a plain number for each of these and copies it into an attribute of the
// command. Its mapping names retries and loop and sends whatever remains to recordNum, so a fourth
// option here needs a branch of its own there.
const std::vector<CommandOption> kRunOptions = {
    {"retries", true}, {"loop", true}, {"record", true}};

VEXHOST_COMMAND(
    Run, "run",
    "run DEVICE TEST [NAME=VALUE ...] [--retries N] [--loop N] [--record N]\n"
    "      run one test with its parameters (each NAME one of the test's parameters, see\n"
    "      catalog); exit 0 when it passed, 1 when it did not, 5 when canceled.\n"
    "      Before the run, a plain number (decimal, or hexadecimal after 0x) is checked\n"
    "      against the parameter's range and a value of a list against the list, --retries\n"
    "      against 0 to 5 (status 2 when refused); any other value is an expression the\n"
    "      component evaluates. chassisNo takes 0 to 10 (serialNumberFormatTest 0 to 11),\n"
    "      so chassis 11 of a twelve-chassis rack cannot be tested by the other tests",
    kRunOptions, kFormatJson, RunTestCommand)

bool IsNumber(const std::string& text) {
    // Accepts an optional minus sign and decimal digits: "-5" and "007" pass, while "", "-", "+5"
    // and "0x10" do not. No range is checked, so a caller that has limits must apply them itself.
    if (text.empty())
        return false;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size())
        return false;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

void PrintOutcome(const XmlObject& result) {
    // Text form of the result: a line with device, test and state, then the error elements, then
    // the output with each line indented. OrDash stands in for a state the component left out.
    const std::string state = result.GetAttributeValue(xmldef::currentState, "");
    std::printf("%s %s: %s", result.GetAttributeValue(xmldef::device, "").c_str(),
                result.GetAttributeValue(xmldef::test, "").c_str(), OrDash(state).c_str());
    const std::string time = result.GetAttributeValue(xmldef::testTime, "");
    if (!time.empty())
        std::printf(Tr(" in %s").c_str(), time.c_str());
    std::printf("\n");
    for (const XmlObject* error : result.FindObjects(xmldef::error))
        PrintError(*error, stdout, "  ");
    for (const XmlObject* output : result.FindObjects(xmldef::output)) {
        if (output->GetContent().empty())
            continue;
        std::fputs(Tr("  output:\n").c_str(), stdout);
        std::string text = output->GetContent();
        size_t start = 0;
        // Cuts the text at newlines so that every line gets the indent. "a\n\nb" prints three
        // lines, the middle one blank; with "a\n" the newline is found at 1, start becomes 2, the
        // size, and the loop ends without an extra blank line.
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::printf("    %s\n", text.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
}

Json ResultJson(const XmlObject& result) {
    // JSON form of the same result. A missing test time becomes null, whereas a missing device,
    // test or state stays an empty string, and several output elements are joined with nothing
    // between them.
    Json document = JsonDocument("run");
    document["device"] = result.GetAttributeValue(xmldef::device, "");
    document["test"] = result.GetAttributeValue(xmldef::test, "");
    document["state"] = result.GetAttributeValue(xmldef::currentState, "");
    const std::string time = result.GetAttributeValue(xmldef::testTime, "");
    document["testTime"] = time.empty() ? Json(nullptr) : Json(time);
    document["errors"] = ErrorsJson(result);
    std::string output;
    for (const XmlObject* element : result.FindObjects(xmldef::output))
        output += element->GetContent();
    document["output"] = output;
    return document;
}

// The outcome's exit status: passed, canceled, or not passed.
int StatusOf(const XmlObject& result) {
    // A state that is neither passed nor canceled, including a missing one, counts as not passed.
    const std::string state = result.GetAttributeValue(xmldef::currentState, "");
    return state == xmldef::passed     ? kExitAnswer
           : state == xmldef::canceled ? kExitCanceled
                                       : kExitNotPassed;
}

// The error code of the result's first error element ("" when it has none).
std::string FirstErrorCode(const XmlObject& result) {
    const auto errors = result.FindObjects(xmldef::error);
    return errors.empty() ? "" : errors.front()->GetAttributeValue(xmldef::errorCode, "");
}

// Returns a pointer into values, so it must not outlive them. Null means the parameter was not
// given, which differs from a value given as empty; when a name occurs twice, the first one
// counts.
const std::string* ValueOf(const ParameterValues& values, const std::string& name) {
    for (const auto& value : values)
        if (value.first == name)
            return &value.second;
    return nullptr;
}

// The firmware test below its minimum answers only "Missing Error Description": the line
// that says why, from the chassis' firmware in this run's identification and the minimum
// the test was given. Without an identification (devices restored from the state file)
// only the minimum is known.
void ExplainFirmwareFailure(Session& session, const std::string& deviceName,
                            const ParameterValues& values, const XmlObject& result) {
    // Each early return leaves the outcome as PrintOutcome wrote it: this is an addition to the
    // text and has no influence on the exit status.
    if (!FirmwareFailedWithoutReason(result))
        return;
    XmlObject device;
    if (!session.DescribeDevice(deviceName, device))
        return;
    const XmlObject* test = FindTestEntry(device, kFirmwareTest);
    if (test == nullptr)
        return;
    // The pointer is null when the user gave no chassisCntlrFWRev; the test's own entry is passed
    // along with it.
    const std::string minimum = FirmwareMinimum(*test, ValueOf(values, "chassisCntlrFWRev"));
    // Without a chassisNo on the command line the explanation is for chassis 0.
    const std::string* chassisText = ValueOf(values, "chassisNo");
    const std::string chassisNo = chassisText ? *chassisText : "0";
    if (!IsNumber(chassisNo))
        return;  // an expression the component evaluated
    // Stays empty when the identification has no such rack, when the chassis did not report, or
    // when it gave no firmware. All three lead to the fallback text below.
    std::string firmware;
    for (const XmlObject* found : session.DiscoveryAnswer().FindObjects(xmldef::device))
        if (IsRackDevice(*found) && found->GetAttributeValue(xmldef::name, "") == deviceName)
            for (const IdentifiedChassis& chassis : BuildIdentifiedRack(*found).chassis)
                if (chassis.reported && chassis.index == std::atoi(chassisNo.c_str()))
                    firmware = chassis.Get("chassisCtrlrFWRev");
    std::string why = firmware.empty() ? "" : FirmwareShortfall(firmware, minimum);
    // Used when the firmware is unknown but a minimum is known. A known firmware for which
    // FirmwareShortfall returns nothing prints no line at all.
    if (why.empty() && firmware.empty() && !minimum.empty())
        why = strprintf(Tr("held against the minimum %s (the chassis' firmware is shown by "
                           "vexhost id)")
                            .c_str(),
                        minimum.c_str());
    if (!why.empty())
        std::printf("  %s%s\n", Tr("why: ").c_str(), why.c_str());
}

// Refuses what the component would ignore or misread: an unknown device or test (exit 7),
// a parameter name the test does not have or a value it refuses (usage error), and, with
// --strict, a file parameter naming no readable file. kGoOn when the run may go ahead.
int CheckRequest(Session& session, const std::string& deviceName, const std::string& testName,
                 const ParameterValues& values) {
    // The lookup is dereferenced unchecked: it relies on the registration above using the same
    // name, "run".
    const Command& self = *CommandRegistry::Find("run");
    XmlObject device;
    if (!session.DescribeDevice(deviceName, device)) {
        if (!session.Discovered())
            return kGoOn;  // restored devices of a kind without a catalogue entry: unchecked
        Error(Tr("unknown device %s; the devices are %s\n").c_str(), deviceName.c_str(),
              session.DiscoveredNames().c_str());
        return kExitUnknownName;
    }
    const XmlObject* test = FindTestEntry(device, testName);
    if (test == nullptr) {
        // The message is built from a copy that carries the name the user typed, leaving the
        // described device untouched.
        XmlObject named = device;
        named.SetAttribute(xmldef::name, deviceName);
        Error("%s\n", UnknownTestProblem(named, testName).c_str());
        return kExitUnknownName;
    }
    // Names come first, since a value can be held against a range or list only once its parameter
    // is known to exist; the values are looked at when the names raised no problem.
    std::string problem = CheckParameterNames(*test, values);
    if (problem.empty())
        problem = CheckParameterValues(*test, values);
    if (!problem.empty())
        return UsageError(self, problem);
    // With --strict the first unreadable file ends the run. Otherwise each one gets its own
    // warning and the loop goes on to kGoOn.
    for (const std::string& unreadable : UnreadableFileParameters(values)) {
        if (session.GetOptions().strict)
            return UsageError(self,
                              strprintf(Tr("%s (--strict refuses a file parameter that names no "
                                           "readable file)")
                                            .c_str(),
                                        unreadable.c_str()));
        Warning("%s", strprintf(Tr("warning: %s; the test runs as if it named no file\n").c_str(),
                                unreadable.c_str())
                          .c_str());
    }
    return kGoOn;
}

int RunTestCommand(Session& session, const std::vector<std::string>& args) {
    const Command& self = *CommandRegistry::Find("run");
    // Builds the command from options and arguments, then gets the devices, checks the request,
    // runs it and presents the result. Everything that can be judged from the command line alone
    // is refused before EnsureDevices, so a typing mistake does not cost a discovery.
    XmlObject command = session.NewCommand(xmldef::runTest);
    for (const auto& option : session.GetOptions().commandOptions) {
        if (!IsNumber(option.second))
            return UsageError(self,
                              strprintf(Tr("--%s needs a number").c_str(), option.first.c_str()));
        // IsNumber alone would let "9" or "-1" through; the 0 to 5 limit of retries is applied
        // here. The other two options have no range check in this command.
        if (option.first == "retries") {
            const std::string problem = CheckRetriesOption(option.second);
            if (!problem.empty())
                return UsageError(self, problem);
        }
        command.SetAttribute(option.first == "retries" ? xmldef::retries
                             : option.first == "loop"  ? xmldef::loop
                                                       : xmldef::recordNum,
                             option.second);
    }
    std::vector<std::string> names;
    ParameterValues values;
    for (const std::string& arg : args) {
        // The first two arguments are the device and the test, whatever they contain; an equals
        // sign has a meaning from the third one on.
        if (names.size() < 2) {
            names.push_back(arg);
            continue;
        }
        // Splits at the first equals sign, so "a=b=c" is the parameter a with the value "b=c", and
        // "a=" is a with an empty value. "=x" has no name and is refused.
        const size_t equals = arg.find('=');
        if (equals == std::string::npos || equals == 0)
            return UsageError(
                self, strprintf(Tr("a parameter is NAME=VALUE, not %s").c_str(), arg.c_str()));
        values.emplace_back(arg.substr(0, equals), arg.substr(equals + 1));
    }
    if (names.size() < 2)
        return UsageError(self, Tr("run needs a device and a test"));
    for (const auto& value : values)
        command.SetAttribute(value.first, value.second);
    command.SetAttribute(xmldef::device, names[0]);
    command.SetAttribute(xmldef::test, names[1]);

    int status = session.EnsureDevices();
    if (status != kGoOn)
        return status;
    // Needs the devices that EnsureDevices provided, and must come before the run so that a
    // refused request never reaches the device.
    status = CheckRequest(session, names[0], names[1], values);
    if (status != kGoOn)
        return status;
    // Names the same device and test as the run, and is built beforehand because ExecuteOnDevice
    // takes both documents at the start.
    XmlObject cancel = session.NewCommand(xmldef::cancelTest);
    cancel.SetAttribute(xmldef::device, names[0]);
    cancel.SetAttribute(xmldef::test, names[1]);
    // ExecuteOnDevice reports through status as well as through its return value; the answer is to
    // be read only when status is still kGoOn.
    const std::string answer =
        session.ExecuteOnDevice(command.GetXmlString(), cancel.GetXmlString(), status);
    if (status != kGoOn)
        return status;

    XmlObject result;
    status = ReadResult(session.GetOptions(), answer, "run", result);
    if (status != kGoOn)
        return status;
    // The component checked the names the state file's devices were not checked against.
    const std::string code = FirstErrorCode(result);
    // Ends with the same exit status as an unknown name found by CheckRequest, so a script sees no
    // difference between restored and discovered devices.
    if (code == VORLAN_ERROR_DEVICE_NOT_FOUND || code == VORLAN_ERROR_TEST_NOT_FOUND) {
        if (code == VORLAN_ERROR_DEVICE_NOT_FOUND)
            Error(Tr("the component has no device %s\n").c_str(), names[0].c_str());
        else
            Error(Tr("device %s has no test %s\n").c_str(), names[0].c_str(), names[1].c_str());
        return kExitUnknownName;
    }
    // Placed after the unknown-name return, so nothing is said about unused answers when the
    // component did not know the device or the test.
    session.Events().TellUnusedAnswers();
    // With --xml neither branch applies, but the exit status is still taken from the parsed
    // result.
    if (session.GetOptions().format == OutputFormat::kJson)
        PrintJson(ResultJson(result));
    else if (!session.GetOptions().xml) {
        PrintOutcome(result);
        ExplainFirmwareFailure(session, names[0], values, result);
    }
    return StatusOf(result);
}

}  // namespace
