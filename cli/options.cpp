/*
 * Turns the argument list into an Options record and works out where the program's own libraries
 * lie. ParseOptions goes through the arguments once, with TakeValue moving its index past a value
 * given as a separate word. The paths build on each other: ProgramDirectory finds the running
 * executable, LibraryDirectory the library folder from there, and SimulatorPath the simulator
 * inside that folder.
 */
#include "options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "translation.h"
#include "vex/strings.h"

namespace {

// "--name=value" or "--name value"; true when arg is that option (value filled, or a
// problem when it is missing).
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
               std::string& value, std::string& problem) {
    const std::string& arg = args[i];
    if (arg == name) {
        // Returns true even though the value is missing: the option was recognised, and the
        // problem text ends the caller's loop.
        if (i + 1 >= args.size()) {
            problem = strprintf(Tr("%s needs a value").c_str(), name.c_str());
            return true;
        }
        // Moves the caller's index, so the value is not parsed as an argument itself. The next
        // word is taken even when it begins with a dash.
        value = args[++i];
        return true;
    }
    // The equals sign is part of the comparison, so "--statefile" is not taken for "--state".
    // "--state=" gives an empty value.
    if (arg.compare(0, name.size() + 1, name + "=") == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

// Empty items are kept, because the position of an answer counts: "a,,b" gives three items and
// "a," gives two, the last one empty. Empty text gives no items.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    if (text.empty())
        return items;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

std::string ParseOptions(const std::vector<std::string>& args, Options& options) {
    std::string problem;
    bool optionsEnded = false;
    // Stops at the first problem, so options may be only partly filled when the returned text is
    // not empty.
    for (size_t i = 0; i < args.size() && problem.empty(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            options.positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--debug") {
            options.debug = true;
        } else if (arg == "--xml") {
            options.xml = true;
        } else if (arg == "-v" || arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--sim") {
            // A model can be given only with an equals sign: in "--sim run" the word run stays a
            // positional argument.
            options.sim = true;
        } else if (arg.compare(0, 6, "--sim=") == 0) {
            options.sim = true;
            options.simModel = arg.substr(6);
        } else if (TakeValue(args, i, "--component", value, problem)) {
            options.componentPath = value;
        } else if (TakeValue(args, i, "--state", value, problem)) {
            options.statePath = value;
        } else if (TakeValue(args, i, "--name", value, problem)) {
            options.componentName = value;
        } else if (TakeValue(args, i, "--lang", value, problem)) {
            // The flag tells an empty value apart from an option that was not given; hasAnswers
            // does the same below.
            options.hasLanguage = true;
            options.language = value;
        } else if (TakeValue(args, i, "--host", value, problem)) {
            options.hostFile = value;
        } else if (TakeValue(args, i, "--answers", value, problem)) {
            options.hasAnswers = true;
            options.answers = SplitList(value);
        } else {
            // Not ours: the command's own option (run --retries 2, ...).
            options.positional.push_back(arg);
        }
    }
    return problem;
}

std::string ProgramDirectory() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length. When
    // the link cannot be read, the current directory is used.
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    std::string program(path, static_cast<size_t>(length));
    size_t slash = program.rfind('/');
    return slash == std::string::npos ? "." : program.substr(0, slash);
}

namespace {

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    // Tests only that the path exists.
    return access(path.c_str(), F_OK) == 0;
}

}  // namespace

std::string LibraryDirectory() {
    std::string programDirectory = ProgramDirectory();
    const std::string installed = programDirectory + "/" VEXHOST_PRIVATE_LIBDIR;
    if (IsDirectory(installed))
        return installed;
    // Without the installed folder, the lib folder beside the program's directory is used:
    // "/opt/x/bin" gives "/opt/x/lib". For "/bin" the parent is empty, which gives "/lib".
    size_t slash = programDirectory.rfind('/');
    std::string parent = slash == std::string::npos ? "." : programDirectory.substr(0, slash);
    return (parent.empty() ? "" : parent) + "/lib";
}

std::string SimulatorPath() {
    const std::string directory = LibraryDirectory();
    const std::string installed = directory + "/sim/libxrbipmb.so";
    // The second path is returned without a check that it exists, so a missing simulator shows
    // only when the library is loaded.
    return IsFile(installed) ? installed : directory + "/libxrbipmb.so";
}
