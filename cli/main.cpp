// vexhost: a diagnostics host in one program. It loads the component, hands it one
// command and presents the answer.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "session/session.h"
#include "shell/command.h"
#include "shell/exit_status.h"
#include "shell/notice.h"
#include "shell/options.h"
#include "shell/standard_output.h"
#include "shell/translation.h"
#include "vex/errors.h"
#include "vex/platform.h"
#include "vex/strings.h"

namespace {

// The commands and the exit statuses are read from their tables, so a newly registered command
// appears without a change here. The option list is fixed text and has to be kept in step with the
// parser by hand.
void PrintHelp() {
    std::printf(
        "usage: vexhost [options] COMMAND [ARGS...]\n"
        "\n"
        "Loads the diagnostics component with dlopen, as a diagnostics host does, gives it\n"
        "one command and prints its answer. Events, progress and prompts go to standard\n"
        "error; the answer goes to standard output. Global options may come before or after\n"
        "the command; a command's own options follow it. vexhost help COMMAND (or vexhost\n"
        "COMMAND --help) shows one command.\n"
        "\n"
        "Options:\n"
        "  --component PATH  the component library (default: libvorlan.so in the program's\n"
        "                    private library folder)\n"
        "  --state FILE      state file: the component is restored from it at start and\n"
        "                    saved to it at the end, so repeated runs skip the rack\n"
        "                    discovery (at 20 kbit/s a run takes 0.1 s instead of 2.0 s).\n"
        "                    A file that is not a state file is refused; when the file\n"
        "                    holds no device, vexhost discovers the rack\n"
        "  --force-state     let --state overwrite a file that is not a state file\n"
        "  --name NAME       component name (default libvorlan.so)\n"
        "  --debug           switch the component's trace output on, and show its debug lines\n"
        "  --lang LANG       language of the operator texts (de, de_DE, de-DE,\n"
        "                    de_DE.UTF-8), for the component (InitializeTCTranslator) and\n"
        "                    vexhost itself; default $VEXHOST_LANG, else English. LANG is\n"
        "                    not looked at. A language without a catalogue is told.\n"
        "  --host FILE       load a host file (flags, unprobed-device records, controllers)\n"
        "  --xml             print the answer document as it came\n"
        "  --format=FORMAT   text (the default), json (catalog, id, run, diagnose, fru:\n"
        "                    json.md in vexhost's documentation) or prometheus (id: the\n"
        "                    rack's health as metrics)\n"
        "  -v, --verbose     print events as they arrive (and progress lines when standard\n"
        "                    error is not a terminal) and the component's debug lines\n"
        "  -q, --quiet       the answer only: no progress, status lines, notices or warnings\n"
        "  --sim[=MODEL]     use the rack simulator installed with the program (libxrbipmb.so),\n"
        "                    with the rack model file MODEL when given. Without it the\n"
        "                    access library is XRBIPMB_LIBRARY or /usr/lib/libxrbipmb.so;\n"
        "                    when that is missing, commands on the rack fail (status 6).\n"
        "                    The simulator forgets FRU writes between runs unless\n"
        "                    XRBIPMB_EEPROM_DIR names a folder for its EEPROM images\n"
        "  --ipmi=FILE       use the access library over standard IPMI (RMCP+ to each\n"
        "                    chassis's BMC) with the rack file FILE (xrbipmb-ipmi-rack(5))\n"
        "  --strict          run: a file parameter naming no readable file is a usage error\n"
        "                    (otherwise a warning, and the test runs without the file)\n"
        "  --answers A,B,... answers for the test's prompts, in order: an option number (from\n"
        "                    1, as a prompt lists its options), an option caption, or for a\n"
        "                    text prompt the text. Without it, prompts are asked on the\n"
        "                    terminal; a prompt with no answer makes the test fail.\n"
        "  -h, --help        this text; with a command, the command's help\n"
        "  -V, --version     vexhost's version and the component's\n"
        "\n"
        "Commands:\n");
    // usage holds the command's complete help text, which may run over several lines.
    for (const Command& command : CommandRegistry::All())
        std::printf("  %s\n", command.usage);
    std::printf(
        "\n"
        "Ctrl-C while a test runs cancels it; a second Ctrl-C ends the program.\n"
        "\n"
        "Exit status:\n");
    for (const ExitStatusEntry& entry : ExitStatusTable())
        std::printf("  %d  %s\n", entry.code, entry.meaning);
}

// A problem with the command line, the GNU way.
int CommandLineError(const std::string& problem) {
    // The problem may quote what the user typed, so it is passed as an argument and not as the
    // format; a percent sign in it is printed as it stands.
    Error(Tr("%s\nTry 'vexhost --help' for more information.\n").c_str(), problem.c_str());
    return kExitUsage;
}

// Meant for a format other than text: whatever is not JSON is called prometheus. Its one caller
// has already excluded kText.
const char* FormatName(OutputFormat format) {
    return format == OutputFormat::kJson ? "json" : "prometheus";
}

// Settles the request step by step: parse, language, help, version, conflicting options, host
// file, and only then a session. The order matters, because help and version must work without a
// command and every usage error should be told before the component is opened.
int RunCommandLine(int argc, char** argv) {
    Options options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Tells the parser which options belong to a command. Null means the command is unknown, an
    // empty list that it has none; help gets the empty list without a lookup. kNone is static
    // because its address is returned and must stay valid after the call.
    const auto commandOptions = [](const std::string& name) -> const std::vector<CommandOption>* {
        static const std::vector<CommandOption> kNone;
        if (name == "help")
            return &kNone;
        const Command* command = CommandRegistry::Find(name);
        return command != nullptr ? &command->options : nullptr;
    };
    std::string problem = ParseOptions(args, options, commandOptions);
    // Runs before the problem is looked at, so that even a usage error is told in the chosen
    // language.
    UseLanguage(options);
    if (!problem.empty()) {
        // The language is known only now: parsed again, the problem is told in it.
        if (options.hasLanguage) {
            // A fresh object, since the first pass has already filled options in part. Of this
            // second pass only the problem text is used.
            Options again;
            problem = ParseOptions(args, again, commandOptions);
        }
        return CommandLineError(problem);
    }
    // "help COMMAND" is "COMMAND --help".
    if (options.command == "help") {
        if (options.arguments.empty()) {
            PrintHelp();
            return kExitAnswer;
        }
        // "help run" turns into the command run with the help flag set, and meets the branch below
        // as "run --help" would. Arguments after the first are ignored.
        options.command = options.arguments.front();
        options.help = true;
    }
    // Looked up after the help rewrite, so it finds the command being asked about. It may be null
    // here; the branches below test it before use.
    const Command* command = CommandRegistry::Find(options.command);
    if (options.help) {
        if (command != nullptr)
            PrintCommandHelp(*command);
        else if (options.command.empty())
            PrintHelp();
        else
            Error(Tr("unknown command %s (see vexhost --help)\n").c_str(), options.command.c_str());
        // Help that could be shown is an answer. An unknown command is a usage error even when
        // only its help was wanted.
        return command != nullptr || options.command.empty() ? kExitAnswer : kExitUsage;
    }
    if (options.version) {
        std::printf("vexhost %s\n", VEXHOST_VERSION);
        // --version prints the program's own version and then runs the version command for the
        // component's, in place of any command given. The pointer has to be looked up again
        // because it still belongs to the earlier name.
        options.command = "version";
        command = CommandRegistry::Find(options.command);
    }
    // Has to follow the help and version branches, which are valid without a command.
    if (options.command.empty())
        return CommandLineError(Tr("no command"));
    if (command == nullptr) {
        Error(Tr("unknown command %s (see vexhost --help)\n").c_str(), options.command.c_str());
        return kExitUsage;
    }
    // Text needs no check. For the others the command must have the format's bit in its mask: run
    // registers kFormatJson alone, so "run --format=prometheus" is refused here.
    if (options.format != OutputFormat::kText) {
        const unsigned bit =
            options.format == OutputFormat::kJson ? kFormatJson : kFormatPrometheus;
        if ((command->formats & bit) == 0)
            return CommandLineError(strprintf(Tr("the %s command has no --format=%s").c_str(),
                                              command->name, FormatName(options.format)));
        if (options.xml)
            return CommandLineError(Tr("--xml and --format exclude each other"));
    }
    if (options.sim && !options.ipmiRack.empty())
        return CommandLineError(Tr("--ipmi and --sim exclude each other"));
    if (!options.hostFile.empty()) {
        // Done before the session exists, so a refused file ends the program without opening the
        // component. Only VexWarning is caught here; running out of memory goes on to the handler
        // in main.
        try {
            dvmLoadHostFile(options.hostFile);
        } catch (const VexWarning& error) {
            // The host library's reason ("PATH: cannot be read", "PATH line 3: ...").
            Error(Tr("the host file cannot be used: %s\n").c_str(), error.GetDetail().c_str());
            return kExitUsage;
        }
    }

    Session session(options);
    const int openStatus = session.Open();
    // When Open fails, neither the command nor Close is run, and the exit status is the one Open
    // gave.
    if (openStatus != kGoOn)
        return openStatus;
    // A command reports failure by returning a status, so Close is reached after a failed command
    // too. An exception would skip it.
    int status = command->run(session, options.arguments);
    session.Close();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before everything else, so that no output or opened file precedes it. It pairs with
    // CloseStandardOutput at the end.
    ReserveStandardOutput();
    int status;
    // Every input is bounded before it is read, so this is a last resort: a message and a
    // status of its own rather than an abort.
    try {
        status = RunCommandLine(argc, argv);
    } catch (const std::bad_alloc&) {
        // By the time this runs, the objects of RunCommandLine, the session among them, have been
        // destroyed by the unwinding.
        Error("%s", Tr("memory exhausted\n").c_str());
        status = kExitOutOfMemory;
    }
    // The exit status is what this call returns, not necessarily the one passed in, so every path
    // through main has to end here.
    return CloseStandardOutput(status);
}
