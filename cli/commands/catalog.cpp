// catalog: the kinds of device the component can test, with their tests and parameters.
#include <cstdio>

#include "session/session.h"
#include "shell/command.h"
#include "shell/translation.h"
#include "vex/xmldef.h"
#include "view/device_view.h"
#include "view/json_output.h"
#include "view/result_view.h"

namespace {

// Declared ahead of its body because the registration below needs the function's address.
int RunCatalog(Session& session, const std::vector<std::string>& args);

VEXHOST_COMMAND(Catalog, "catalog",
                "catalog\n"
                "      the device kinds with their tests and parameters",
                {}, kFormatJson, RunCatalog)

int RunCatalog(Session& session, const std::vector<std::string>& args) {
    // Find's result is dereferenced unchecked, so this name must match the registered one exactly.
    if (!args.empty())
        return UsageError(*CommandRegistry::Find("catalog"), Tr("too many arguments"));
    // A status other than kGoOn ends the command here, so the parsing further down only sees an
    // answer that passed this check.
    const std::string answer = session.Execute(session.NewCommand(xmldef::catalog).GetXmlString());
    int status = PrintRawOrError(session.GetOptions(), answer, "catalog");
    if (status != kGoOn)
        return status;
    if (session.GetOptions().xml)
        return kExitAnswer;

    // The loops below work through pointers that FindObjects returns, so result stays in scope
    // until the output is done.
    XmlObject result;
    ParseAnswer(answer, result);
    if (session.GetOptions().format == OutputFormat::kJson) {
        Json document = JsonDocument("catalog");
        Json devices = Json::array();
        for (const XmlObject* device : result.FindObjects(xmldef::device))
            devices.push_back(DeviceJson(*device, true));
        document["devices"] = devices;
        PrintJson(document);
        return kExitAnswer;
    }
    for (const XmlObject* device : result.FindObjects(xmldef::device)) {
        PrintDeviceLine(*device);
        // The same flag is true here and in DeviceJson above, while id passes false to both; keep
        // the two in step so text and JSON show the same detail.
        PrintTests(*device, true);
    }
    return kExitAnswer;
}

}  // namespace
