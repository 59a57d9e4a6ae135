// diagnose: the diagnoses of one device.
#include <cstdio>

#include "session/session.h"
#include "shell/command.h"
#include "shell/notice.h"
#include "shell/translation.h"
#include "vex/xmldef.h"
#include "view/json_output.h"
#include "view/result_view.h"
#include "vorlan/vorlan.h"

namespace {

int RunDiagnose(Session& session, const std::vector<std::string>& args);

// Shown in place of the state, translated; the exit status and JSON keep their own words.
constexpr const char* kNoDiagnoses = N_("no diagnoses");

// The registrar is a static object, so the command enters the registry during static
// initialisation, without a call from elsewhere.
VEXHOST_COMMAND(
    Diagnose, "diagnose",
    "diagnose DEVICE\n"
    "      run the device's diagnoses; exit 0 when they passed, 1 otherwise (also when\n"
    "      the device has none)",
    {}, kFormatJson, RunDiagnose)

void PrintFindings(const XmlObject& result) {
    // Walks the direct children in document order, so findings appear in the order the component
    // gave them.
    for (const XmlObject& child : result.GetObjects()) {
        const std::string& tag = child.GetTag();
        if (tag == xmldef::error || tag == xmldef::warning) {
            PrintError(child, stdout, "  ");
        } else if (tag == xmldef::info) {
            // Tr's result is a temporary string that lives until printf returns, so c_str() is
            // valid here. A translation must keep the %s, since printf trusts the format.
            std::printf(Tr("  info: %s\n").c_str(),
                        child.GetAttributeValue(xmldef::caption, "").c_str());
        } else if (tag == xmldef::deviceAction) {
            std::printf(Tr("  action: %s\n").c_str(),
                        child.GetAttributeValue(xmldef::caption, "").c_str());
        } else if (tag == xmldef::formattedTextFile) {
            std::printf(Tr("  file: %s\n").c_str(),
                        child.GetAttributeValue(xmldef::filename, "").c_str());
        } else {
            // An element with an unfamiliar tag is printed as its XML rather than dropped, so no
            // finding is lost.
            std::printf("  %s\n", child.GetXmlString().c_str());
        }
    }
}

int RunDiagnose(Session& session, const std::vector<std::string>& args) {
    if (args.size() != 1)
        return UsageError(*CommandRegistry::Find("diagnose"), Tr("diagnose needs one device"));
    // Comes before DescribeDevice, which looks the name up among the devices made known here.
    int status = session.EnsureDevices();
    if (status != kGoOn)
        return status;
    XmlObject device;
    const bool described = session.DescribeDevice(args[0], device);
    // The name is refused here only when a discovery backs the list of devices. Otherwise an
    // undescribed name still goes to the component, whose own "not found" error is handled after
    // the answer is read.
    if (!described && session.Discovered()) {
        Error(Tr("unknown device %s; the devices are %s\n").c_str(), args[0].c_str(),
              session.DiscoveredNames().c_str());
        return kExitUnknownName;
    }
    XmlObject command = session.NewCommand("runDiagnosis");
    command.SetAttribute(xmldef::device, args[0]);
    // status is an output argument here; the answer is used only when it comes back as kGoOn.
    const std::string answer = session.ExecuteOnDevice(command.GetXmlString(), "", status);
    if (status != kGoOn)
        return status;

    XmlObject result;
    status = ReadResult(session.GetOptions(), answer, "diagnose", result);
    if (status != kGoOn)
        return status;
    // Catches a name that got past the earlier check: the component's device-not-found code gives
    // the same exit status as a name refused up front.
    for (const XmlObject* error : result.FindObjects(xmldef::error))
        if (error->GetAttributeValue(xmldef::errorCode, "") == VORLAN_ERROR_DEVICE_NOT_FOUND) {
            Error(Tr("the component has no device %s\n").c_str(), args[0].c_str());
            return kExitUnknownName;
        }
    // A device without diagnoses answers "passed" with nothing in it: that is no pass.
    const bool none = described && device.GetAttributeValue(xmldef::diagnosable, "") == "0";
    // For a device whose diagnosable is "0", an answer of "passed" becomes "no diagnoses" here,
    // which fails the comparison at the end and exits 1.
    const std::string state =
        none ? std::string(kNoDiagnoses) : result.GetAttributeValue(xmldef::currentState, "");
    if (session.GetOptions().format == OutputFormat::kJson) {
        Json document = JsonDocument("diagnose");
        document["device"] = result.GetAttributeValue(xmldef::device, args[0]);
        // JSON gets a fixed, untranslated word, so scripts can compare it in every language.
        document["state"] = none ? "noDiagnoses" : state;
        const std::string time = result.GetAttributeValue(xmldef::testTime, "");
        document["testTime"] = time.empty() || none ? Json(nullptr) : Json(time);
        document["errors"] = ErrorsJson(result);
        PrintJson(document);
    } else if (!session.GetOptions().xml) {
        // The line is built in pieces because the time is optional; the newline follows once that
        // is settled.
        std::printf("%s: %s", result.GetAttributeValue(xmldef::device, args[0]).c_str(),
                    none ? Tr(kNoDiagnoses).c_str() : OrDash(state).c_str());
        const std::string time = result.GetAttributeValue(xmldef::testTime, "");
        if (!time.empty() && !none)
            std::printf(Tr(" in %s").c_str(), time.c_str());
        std::printf("\n");
        PrintFindings(result);
    }
    // Reached in every output format, so --xml and JSON give the same exit status as text. An
    // empty state counts as not passed.
    return state == xmldef::passed ? kExitAnswer : kExitNotPassed;
}

}  // namespace
