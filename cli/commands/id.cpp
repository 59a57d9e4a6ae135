// id: discover the devices and list them with their tests.
#include <cstdio>

#include "commands/id_view.h"
#include "rack/identified_rack.h"
#include "session/session.h"
#include "shell/command.h"
#include "shell/notice.h"
#include "shell/translation.h"
#include "vex/xmldef.h"
#include "view/device_view.h"
#include "view/json_output.h"
#include "view/metrics_file.h"
#include "view/metrics_output.h"
#include "view/result_view.h"

namespace {

int RunId(Session& session, const std::vector<std::string>& args);

// The true means that --output takes a value, and 'o' is its short form. It stands above the
// registration so that it is initialised first.
const std::vector<CommandOption> kIdOptions = {{"output", true, 'o'}};

VEXHOST_COMMAND(Id, "id",
                "id [-o|--output FILE]\n"
                "      discover the devices; list their names, classes, captions and tests.\n"
                "      With --format=prometheus, -o FILE replaces FILE whole with the metrics\n"
                "      (a new FILE is 0644), so node_exporter's textfile collector never\n"
                "      reads half a file",
                kIdOptions, kFormatJson | kFormatPrometheus, RunId)

Json IdJson(Session& session, bool failed) {
    // failed covers an incomplete discovery too, so devices may be listed beside "failed".
    const XmlObject& result = session.DiscoveryAnswer();
    Json document = JsonDocument("id");
    document["discovery"] = failed ? "failed" : "ok";
    document["problem"] =
        session.DiscoveryProblem().empty() ? Json(nullptr) : Json(session.DiscoveryProblem());
    // When the whole answer is an error document, that document is itself the one error and the
    // device list stays empty.
    document["errors"] =
        IsErrorDocument(result) ? Json::array({ErrorJson(result)}) : ErrorsJson(result);
    Json devices = Json::array();
    if (!IsErrorDocument(result))
        for (const XmlObject* device : result.FindObjects(xmldef::device))
            devices.push_back(DeviceJson(*device, false));
    document["devices"] = devices;
    return document;
}

// Devices that are not racks add nothing. The flag is inverted on the way, since RackMetrics takes
// success; a failed discovery still produces metrics that can say so.
std::string Metrics(Session& session, bool failed) {
    std::vector<IdentifiedRack> racks;
    for (const XmlObject* device : session.DiscoveryAnswer().FindObjects(xmldef::device))
        if (IsRackDevice(*device))
            racks.push_back(BuildIdentifiedRack(*device));
    return RackMetrics(racks, !failed);
}

// Always returns false, so a caller can chain it behind a failed write and report the reason
// inside the condition.
bool CannotWrite(const std::string& path, const std::string& why) {
    Error(Tr("cannot write %s (%s)\n").c_str(), path.c_str(), why.c_str());
    return false;
}

int RunId(Session& session, const std::vector<std::string>& args) {
    const Command& self = *CommandRegistry::Find("id");
    if (!args.empty())
        return UsageError(self, Tr("too many arguments"));
    const Options& options = session.GetOptions();
    std::string output;
    // Without a break, a later output entry replaces an earlier one.
    for (const auto& option : options.commandOptions)
        if (option.first == "output")
            output = option.second;
    // Asks for the option itself because output is empty both when -o is absent and when its value
    // is empty, and only the second is an error.
    if (options.HasCommandOption("output")) {
        if (options.format != OutputFormat::kPrometheus)
            return UsageError(self, Tr("-o FILE is for --format=prometheus"));
        if (output.empty())
            return UsageError(self, Tr("an empty file name"));
        // A path that cannot take the file fails before the rack is queried.
        std::string why;
        // When the file is refused, CannotWrite prints the reason and its false makes the whole
        // condition true, so the command ends here.
        if (!MetricsFileAllowed(output, why) && !CannotWrite(output, why))
            return kExitOutputFailed;
    }
    // Discover returns a negative value to go on, or an exit status. Neither ends the command at
    // once: each format below still shows what was found, and from here on "discovery >= 0" means
    // failed.
    int discovery = session.Discover();
    if (discovery < 0 && session.DiscoveryIncomplete())
        discovery = kExitDiscoveryFailed;  // the rack is shown with what was found
    const XmlObject& result = session.DiscoveryAnswer();
    const OutputFormat format = session.GetOptions().format;
    if (format == OutputFormat::kJson) {
        PrintJson(IdJson(session, discovery >= 0));
    } else if (format == OutputFormat::kPrometheus) {
        const std::string text = Metrics(session, discovery >= 0);
        std::string why;
        // Standard output is used only without -o; a failed file write returns its own status
        // ahead of the discovery's.
        if (output.empty())
            std::fwrite(text.data(), 1, text.size(), stdout);
        else if (!WriteMetricsFile(output, text, why) && !CannotWrite(output, why))
            return kExitOutputFailed;
    } else if (session.GetOptions().xml) {
        if (!session.DiscoveryText().empty())
            std::printf("%s\n", session.DiscoveryText().c_str());
    } else if (!IsErrorDocument(result)) {
        // Each device gets its line, then the chassis view if it is a rack, then its tests.
        for (const XmlObject* device : result.FindObjects(xmldef::device)) {
            PrintDeviceLine(*device);
            if (IsRackDevice(*device))
                PrintRackView(BuildIdentifiedRack(*device), stdout);
            PrintTests(*device, false);
        }
    }
    // An error document outranks the discovery's own status, whichever format was printed.
    if (IsErrorDocument(result))
        return kExitErrorDocument;
    // The negative go-on value must not leave the program as an exit status, so it becomes
    // kExitAnswer.
    return discovery >= 0 ? discovery : kExitAnswer;
}

}  // namespace
