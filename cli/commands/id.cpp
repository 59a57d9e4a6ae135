// id: discover the devices and list them with their tests.
#include <cstdio>

#include "command.h"
#include "commands/id_view.h"
#include "device_view.h"
#include "result_view.h"
#include "session.h"
#include "translation.h"
#include "vex/xmldef.h"

namespace {

int RunId(Session& session, const std::vector<std::string>& args);

VEXHOST_COMMAND(Id, "id",
                "id\n"
                "      discover the devices; list their names, classes, captions and tests",
                RunId)

int RunId(Session& session, const std::vector<std::string>& args) {
    if (!args.empty())
        return UsageError(*CommandRegistry::Find("id"), Tr("too many arguments"));
    const std::string answer = session.Execute(session.NewCommand(xmldef::id).GetXmlString());
    int status = PrintRawOrError(session, answer);
    if (status >= 0)
        return status;
    if (session.GetOptions().xml)
        return kExitAnswer;

    XmlObject result;
    ParseAnswer(answer, result);
    const auto devices = result.FindObjects(xmldef::device);
    if (devices.empty())
        std::fputs(Tr("no device found\n").c_str(), stdout);
    for (const XmlObject* device : devices) {
        PrintDeviceLine(*device);
        if (IsRackDevice(*device))
            PrintRackView(*device, stdout);
        PrintTests(*device, false);
    }
    return kExitAnswer;
}

}  // namespace
