// The command line of vexhost, read with getopt_long in two stages: the global options up
// to the command, then the command's arguments with the command's own options (and the
// global ones, which keep working after the command: run ... --retries 2 -v).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// An option that belongs to one command (run's --retries, fru's --dump).
struct CommandOption {
    const char* name;
    bool hasValue;
    char shortName = 0;  // a one-letter form (report's -o), or 0
};

enum class OutputFormat { kText, kJson, kPrometheus };

struct Options {
    std::string componentPath;  // empty: libvorlan.so in LibraryDirectory()
    std::string statePath;
    bool forceState = false;  // overwrite a --state file that is not a state file
    bool strict = false;      // a run's file parameter naming no readable file is an error
    std::string componentName = "libvorlan.so";
    bool debug = false;
    bool hasLanguage = false;
    std::string language;
    std::string hostFile;
    bool xml = false;
    OutputFormat format = OutputFormat::kText;
    bool verbose = false;
    bool quiet = false;
    bool sim = false;
    std::string simModel;
    std::string ipmiRack;  // --ipmi: the rack file of the IPMI access library
    bool hasAnswers = false;
    std::vector<std::string> answers;
    bool help = false;
    bool version = false;

    std::string command;  // empty when none was given
    // The command's own options in the order given (name, value), then its arguments.
    std::vector<std::pair<std::string, std::string>> commandOptions;
    std::vector<std::string> arguments;

    bool HasCommandOption(const std::string& name) const;
};

// The own options of a command, or null when there is no such command (its arguments are
// then not read).
using CommandOptionsLookup = std::function<const std::vector<CommandOption>*(const std::string&)>;

// Fills options from the arguments after the program name; returns the problem with the
// command line in getopt's words ("unrecognized option '--bogus'"), or "" when it is fine.
std::string ParseOptions(const std::vector<std::string>& args, Options& options,
                         const CommandOptionsLookup& commandOptions);

// Splits "a,b,c" at commas; "\," is a comma inside an item and "\\" a backslash (an empty
// text gives no item).
std::vector<std::string> SplitList(const std::string& text);

// The folder of the running program (from /proc/self/exe), without a trailing "/".
std::string ProgramDirectory();
// The folder of the component and the simulator: installed, the private library folder at
// the path from the program's folder that the build configured; in the build tree, the
// "lib" folder beside the program's folder (bin/vexhost gives lib).
std::string LibraryDirectory();
// The simulator of the access library: installed, in the "sim" folder of LibraryDirectory().
std::string SimulatorPath();
// The access library over standard IPMI, in the "ipmi" folder of LibraryDirectory().
std::string IpmiLibraryPath();
