// diagnose: the diagnoses of one device.
#include <cstdio>

#include "command.h"
#include "result_view.h"
#include "session.h"
#include "translation.h"
#include "vex/xmldef.h"

namespace {

int RunDiagnose(Session& session, const std::vector<std::string>& args);

VEXHOST_COMMAND(Diagnose, "diagnose",
                "diagnose DEVICE\n"
                "      run the device's diagnoses; exit 0 when they passed, 1 otherwise",
                RunDiagnose)

void PrintFindings(const XmlObject& result) {
    for (const XmlObject& child : result.GetObjects()) {
        const std::string& tag = child.GetTag();
        if (tag == xmldef::error || tag == xmldef::warning) {
            PrintError(child, stdout, "  ");
        } else if (tag == xmldef::info) {
            std::printf(Tr("  info: %s\n").c_str(),
                        child.GetAttributeValue(xmldef::caption, "").c_str());
        } else if (tag == xmldef::deviceAction) {
            std::printf(Tr("  action: %s\n").c_str(),
                        child.GetAttributeValue(xmldef::caption, "").c_str());
        } else if (tag == xmldef::formattedTextFile) {
            std::printf(Tr("  file: %s\n").c_str(),
                        child.GetAttributeValue(xmldef::filename, "").c_str());
        } else {
            std::printf("  %s\n", child.GetXmlString().c_str());
        }
    }
}

int RunDiagnose(Session& session, const std::vector<std::string>& args) {
    if (args.size() != 1)
        return UsageError(*CommandRegistry::Find("diagnose"), Tr("diagnose needs one device"));
    XmlObject command = session.NewCommand("runDiagnosis");
    command.SetAttribute(xmldef::device, args[0]);
    session.EnsureDevices();
    const std::string answer = session.Execute(command.GetXmlString());

    int status = PrintRawOrError(session, answer);
    if (status >= 0)
        return status;
    XmlObject result;
    if (!ParseAnswer(answer, result)) {
        std::fprintf(stderr, Tr("vexhost: unreadable answer: %s\n").c_str(), answer.c_str());
        return kExitNotPassed;
    }
    const std::string state = result.GetAttributeValue(xmldef::currentState, "");
    if (!session.GetOptions().xml) {
        std::printf("%s: %s", result.GetAttributeValue(xmldef::device, args[0]).c_str(),
                    OrDash(state).c_str());
        const std::string time = result.GetAttributeValue(xmldef::testTime, "");
        if (!time.empty())
            std::printf(Tr(" in %s").c_str(), time.c_str());
        std::printf("\n");
        PrintFindings(result);
    }
    return state == xmldef::passed ? kExitAnswer : kExitNotPassed;
}

}  // namespace
