// version: the component's diagnostics version and its library version tag.
#include <cstdio>
#include <string>

#include "session/session.h"
#include "shell/command.h"
#include "shell/translation.h"
#include "view/result_view.h"

namespace {

int RunVersion(Session& session, const std::vector<std::string>& args);

VEXHOST_COMMAND(Version, "version",
                "version\n"
                "      the component's diagnostics version (getDiagVersion) and library version",
                {}, kFormatsText, RunVersion)

int RunVersion(Session& session, const std::vector<std::string>& args) {
    if (!args.empty())
        return UsageError(*CommandRegistry::Find("version"), Tr("too many arguments"));
    // Goes through Execute directly, with no EnsureDevices before it, so asking for the version
    // does not set off a discovery from here.
    const std::string answer = session.Execute(session.NewCommand("getDiagVersion").GetXmlString());
    int status = PrintRawOrError(session.GetOptions(), answer, "version");
    // A failure status wins over kExitAnswer. With --xml the text lines below are left out.
    if (status != kGoOn || session.GetOptions().xml)
        return status != kGoOn ? status : kExitAnswer;

    XmlObject element;
    ParseAnswer(answer, element);
    std::printf("diagVersion %s\n", element.GetContent().c_str());
    // The library's own tag is an exported C++ string object.
    if (auto* tag = static_cast<const std::string*>(session.Symbol("vex_version")))
        std::printf("library %s\n", tag->c_str());
    return kExitAnswer;
}

}  // namespace
