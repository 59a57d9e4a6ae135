// vexhost: a diagnostics host in one program. It loads the component, hands it one
// command and presents the answer.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "options.h"
#include "session.h"
#include "translation.h"
#include "vex/errors.h"
#include "vex/platform.h"

namespace {

void PrintHelp() {
    std::printf(
        "usage: vexhost [options] COMMAND [ARGS...]\n"
        "\n"
        "Loads the diagnostics component with dlopen, as a diagnostics host does, gives it\n"
        "one command and prints its answer. Events, progress and prompts go to standard\n"
        "error; the answer goes to standard output.\n"
        "\n"
        "Options:\n"
        "  --component PATH  the component library (default: libvorlan.so in the program's\n"
        "                    private library folder)\n"
        "  --state FILE      state file: the component is restored from it at start and\n"
        "                    saved to it at the end\n"
        "  --name NAME       component name (default libvorlan.so)\n"
        "  --debug           switch the component's trace output on\n"
        "  --lang LANG       language of the operator texts (de, de_DE, de_DE.UTF-8), for\n"
        "                    the component (InitializeTCTranslator) and vexhost itself;\n"
        "                    default $VEXHOST_LANG, else English. LANG is not looked at.\n"
        "  --host FILE       load a host file (flags, unprobed-device records, controllers)\n"
        "  --xml             print the answer document as it came\n"
        "  -v, --verbose     print events as they arrive (and progress lines when standard\n"
        "                    error is not a terminal)\n"
        "  --sim[=MODEL]     use the rack simulator installed with the program (libxrbipmb.so),\n"
        "                    with the rack model file MODEL when given. Without --sim, when\n"
        "                    no access library is installed at /usr/lib/libxrbipmb.so and\n"
        "                    XRBIPMB_LIBRARY is not set, the simulator is used all the same.\n"
        "  --answers A,B,... answers for the test's prompts, in order: an option number (from\n"
        "                    1, as a prompt lists its options), an option caption, or for a\n"
        "                    text prompt the text. Without it, prompts are asked on the\n"
        "                    terminal; a prompt with no answer makes the test fail.\n"
        "  -h, --help        this text\n"
        "\n"
        "Commands:\n");
    for (const Command& command : CommandRegistry::All())
        std::printf("  %s\n", command.usage);
    std::printf(
        "\n"
        "Ctrl-C while a test runs cancels it; a second Ctrl-C ends the program.\n"
        "\n"
        "Exit status: 0 the component answered (run, diagnose: passed); 1 run or diagnose\n"
        "did not pass (failed, blocked, canceled, unavailable); 2 usage error; 3 the answer\n"
        "is an error document; 4 the component could not be loaded or initialised.\n");
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const std::string problem =
        ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options);
    UseLanguage(options);
    if (!problem.empty()) {
        std::fprintf(stderr, Tr("vexhost: %s (see vexhost --help)\n").c_str(), problem.c_str());
        return kExitUsage;
    }
    if (options.help) {
        PrintHelp();
        return kExitAnswer;
    }
    if (options.positional.empty()) {
        std::fputs(Tr("vexhost: no command (see vexhost --help)\n").c_str(), stderr);
        return kExitUsage;
    }
    const Command* command = CommandRegistry::Find(options.positional[0]);
    if (command == nullptr) {
        std::fprintf(stderr, Tr("vexhost: unknown command %s (see vexhost --help)\n").c_str(),
                     options.positional[0].c_str());
        return kExitUsage;
    }
    if (!options.hostFile.empty()) {
        try {
            dvmLoadHostFile(options.hostFile);
        } catch (const VexWarning& error) {
            std::fprintf(stderr, "vexhost: %s\n", error.what().c_str());
            return kExitUsage;
        }
    }

    Session session(options);
    if (!session.Open())
        return kExitNoComponent;
    const std::vector<std::string> args(options.positional.begin() + 1, options.positional.end());
    int status = command->run(session, args);
    session.Close();
    return status;
}
