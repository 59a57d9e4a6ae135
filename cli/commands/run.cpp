// run: one test of one device, with its parameters; the outcome for a person or, with
// --xml, the result document.
#include <cstdio>
#include <cstdlib>

#include "command.h"
#include "result_view.h"
#include "session.h"
#include "translation.h"
#include "vex/strings.h"
#include "vex/xmldef.h"

namespace {

int RunTestCommand(Session& session, const std::vector<std::string>& args);

VEXHOST_COMMAND(Run, "run",
                "run DEVICE TEST [NAME=VALUE ...] [--retries N] [--loop N] [--record N]\n"
                "      run one test with its parameters; exit 0 when it passed, 1 otherwise",
                RunTestCommand)

bool IsNumber(const std::string& text) {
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
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::printf("    %s\n", text.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
}

int RunTestCommand(Session& session, const std::vector<std::string>& args) {
    const Command& self = *CommandRegistry::Find("run");
    XmlObject command = session.NewCommand(xmldef::runTest);
    std::vector<std::string> names;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const char* attribute = arg == "--retries"  ? xmldef::retries
                                : arg == "--loop"   ? xmldef::loop
                                : arg == "--record" ? xmldef::recordNum
                                                    : nullptr;
        if (attribute != nullptr) {
            if (i + 1 >= args.size() || !IsNumber(args[i + 1]))
                return UsageError(self, strprintf(Tr("%s needs a number").c_str(), arg.c_str()));
            command.SetAttribute(attribute, args[++i]);
        } else if (!arg.empty() && arg[0] == '-') {
            return UsageError(self, strprintf(Tr("unknown option %s").c_str(), arg.c_str()));
        } else if (names.size() < 2) {
            names.push_back(arg);
        } else {
            size_t equals = arg.find('=');
            if (equals == std::string::npos || equals == 0)
                return UsageError(
                    self, strprintf(Tr("a parameter is NAME=VALUE, not %s").c_str(), arg.c_str()));
            command.SetAttribute(arg.substr(0, equals), arg.substr(equals + 1));
        }
    }
    if (names.size() < 2)
        return UsageError(self, Tr("run needs a device and a test"));
    command.SetAttribute(xmldef::device, names[0]);
    command.SetAttribute(xmldef::test, names[1]);

    session.EnsureDevices();
    XmlObject cancel = session.NewCommand(xmldef::cancelTest);
    cancel.SetAttribute(xmldef::device, names[0]);
    cancel.SetAttribute(xmldef::test, names[1]);
    const std::string answer =
        session.ExecuteCancellable(command.GetXmlString(), cancel.GetXmlString());

    int status = PrintRawOrError(session, answer);
    if (status >= 0)
        return status;
    XmlObject result;
    if (!ParseAnswer(answer, result)) {
        std::fprintf(stderr, Tr("vexhost: unreadable answer: %s\n").c_str(), answer.c_str());
        return kExitNotPassed;
    }
    if (!session.GetOptions().xml)
        PrintOutcome(result);
    return result.GetAttributeValue(xmldef::currentState, "") == xmldef::passed ? kExitAnswer
                                                                                : kExitNotPassed;
}

}  // namespace
