// send: any command document, answered as it comes.
#include <cstdio>

#include "session/session.h"
#include "shell/command.h"
#include "shell/translation.h"
#include "vex/strings.h"
#include "view/result_view.h"

namespace {

int RunSend(Session& session, const std::vector<std::string>& args);

VEXHOST_COMMAND(Send, "send",
                "send XML\n"
                "      hand any command document to the component; print its answer as it came\n"
                "      (a command naming a device is preceded by a discovery)",
                {}, kFormatsText, RunSend)

int RunSend(Session& session, const std::vector<std::string>& args) {
    // The whole document has to arrive as one argument, so it must be quoted in the shell.
    if (args.size() != 1)
        return UsageError(*CommandRegistry::Find("send"), Tr("send takes one document"));
    // A runTest document may run long: Ctrl-C cancels it like vexhost run.
    XmlObject command;
    std::string cancel;
    // A document that does not parse is not refused here: it has no device and no cancel command,
    // and goes to the component unchanged through Execute.
    const bool parsed = ParseAnswer(args[0], command);
    // Commands addressed to a device need the devices of a discovery (this is a new process).
    const bool onDevice =
        parsed && command.HasAttribute("device") && compare_nocase(command.GetTag(), "id") != 0;
    // An id command skips this step even when it names a device.
    if (onDevice) {
        const int status = session.EnsureDevices();
        if (status != kGoOn)
            return status;
    }
    // The cancel command copies device and test from the document. For other commands cancel stays
    // empty, which selects the plain Execute below.
    if (parsed && compare_nocase(command.GetTag(), "runTest") == 0) {
        XmlObject cancelCommand = session.NewCommand("cancelTest");
        cancelCommand.SetAttribute("device", command.GetAttributeValue("device", ""));
        cancelCommand.SetAttribute("test", command.GetAttributeValue("test", ""));
        cancel = cancelCommand.GetXmlString();
    }
    int status = kGoOn;
    // A runTest without a device attribute takes the last route: cancellable, but without a
    // discovery. Only ExecuteOnDevice can change status.
    const std::string answer = onDevice         ? session.ExecuteOnDevice(args[0], cancel, status)
                               : cancel.empty() ? session.Execute(args[0])
                                                : session.ExecuteCancellable(args[0], cancel);
    if (status != kGoOn)
        return status;
    std::printf("%s\n", answer.c_str());
    XmlObject element;
    // The answer has been printed by now, error document or not; the status alone tells them
    // apart. An answer that does not parse counts as an ordinary one.
    return ParseAnswer(answer, element) && IsErrorDocument(element) ? kExitErrorDocument
                                                                    : kExitAnswer;
}

}  // namespace
