// id: discover the devices and list them with their tests.
#include <cstdio>

#include "commands/id_view.h"
#include "rack/identified_rack.h"
#include "session/session.h"
#include "shell/command.h"
#include "shell/translation.h"
#include "vex/xmldef.h"
#include "view/device_view.h"
#include "view/json_output.h"
#include "view/metrics_output.h"
#include "view/result_view.h"

namespace {

int RunId(Session& session, const std::vector<std::string>& args);

VEXHOST_COMMAND(Id, "id",
                "id\n"
                "      discover the devices; list their names, classes, captions and tests",
                {}, kFormatJson | kFormatPrometheus, RunId)

Json IdJson(Session& session, bool failed) {
    const XmlObject& result = session.DiscoveryAnswer();
    Json document = JsonDocument("id");
    document["discovery"] = failed ? "failed" : "ok";
    document["problem"] =
        session.DiscoveryProblem().empty() ? Json(nullptr) : Json(session.DiscoveryProblem());
    document["errors"] =
        IsErrorDocument(result) ? Json::array({ErrorJson(result)}) : ErrorsJson(result);
    Json devices = Json::array();
    if (!IsErrorDocument(result))
        for (const XmlObject* device : result.FindObjects(xmldef::device))
            devices.push_back(DeviceJson(*device, false));
    document["devices"] = devices;
    return document;
}

void PrintMetrics(Session& session, bool failed) {
    std::vector<RackModel> racks;
    for (const XmlObject* device : session.DiscoveryAnswer().FindObjects(xmldef::device))
        if (IsRackDevice(*device))
            racks.push_back(BuildRackModel(*device));
    const std::string text = RackMetrics(racks, !failed);
    std::fwrite(text.data(), 1, text.size(), stdout);
}

int RunId(Session& session, const std::vector<std::string>& args) {
    if (!args.empty())
        return UsageError(*CommandRegistry::Find("id"), Tr("too many arguments"));
    int discovery = session.Discover();
    if (discovery < 0 && session.DiscoveryIncomplete())
        discovery = kExitDiscoveryFailed;  // the rack is shown with what was found
    const XmlObject& result = session.DiscoveryAnswer();
    const OutputFormat format = session.GetOptions().format;
    if (format == OutputFormat::kJson) {
        PrintJson(IdJson(session, discovery >= 0));
    } else if (format == OutputFormat::kPrometheus) {
        PrintMetrics(session, discovery >= 0);
    } else if (session.GetOptions().xml) {
        if (!session.DiscoveryText().empty())
            std::printf("%s\n", session.DiscoveryText().c_str());
    } else if (!IsErrorDocument(result)) {
        for (const XmlObject* device : result.FindObjects(xmldef::device)) {
            PrintDeviceLine(*device);
            if (IsRackDevice(*device))
                PrintRackView(BuildRackModel(*device), stdout);
            PrintTests(*device, false);
        }
    }
    if (IsErrorDocument(result))
        return kExitErrorDocument;
    return discovery >= 0 ? discovery : kExitAnswer;
}

}  // namespace
