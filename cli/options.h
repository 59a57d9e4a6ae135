// The command line of vexhost: global options anywhere before "--", the command and its
// own arguments (which keep their order; options a command owns, like run's --retries,
// are left to it).
#pragma once

#include <string>
#include <vector>

struct Options {
    std::string componentPath;  // empty: libvorlan.so in LibraryDirectory()
    std::string statePath;
    std::string componentName = "libvorlan.so";
    bool debug = false;
    bool hasLanguage = false;
    std::string language;
    std::string hostFile;
    bool xml = false;
    bool verbose = false;
    bool sim = false;
    std::string simModel;
    bool hasAnswers = false;
    std::vector<std::string> answers;
    bool help = false;
    std::vector<std::string> positional;  // the command, then its arguments
};

// Fills options; returns the problem with the command line, or "" when it is fine.
std::string ParseOptions(const std::vector<std::string>& args, Options& options);

// Splits "a,b,c" at commas (an empty text gives no item).
std::vector<std::string> SplitList(const std::string& text);

// The folder of the running program (from /proc/self/exe), without a trailing "/".
std::string ProgramDirectory();
// The folder of the component and the simulator: installed, the private library folder at
// the path from the program's folder that the build configured; in the build tree, the
// "lib" folder beside the program's folder (bin/vexhost gives lib).
std::string LibraryDirectory();
// The simulator of the access library: installed, in the "sim" folder of LibraryDirectory().
std::string SimulatorPath();
