#include "shell/options.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "shell/translation.h"
#include "vex/strings.h"

namespace {

// Global options: the values of getopt_long's "val" for those without a short form.
enum {
    kComponent = 256,
    kState,
    kForceState,
    kName,
    kDebug,
    kLang,
    kHost,
    kXml,
    kFormat,
    kSim,
    kIpmi,
    kAnswers,
    kStrict,
    kCommandOption,  // and above: the command's own options, by index
};

const struct option kGlobalOptions[] = {
    {"component", required_argument, nullptr, kComponent},
    {"state", required_argument, nullptr, kState},
    {"force-state", no_argument, nullptr, kForceState},
    {"name", required_argument, nullptr, kName},
    {"debug", no_argument, nullptr, kDebug},
    {"lang", required_argument, nullptr, kLang},
    {"host", required_argument, nullptr, kHost},
    {"xml", no_argument, nullptr, kXml},
    {"format", required_argument, nullptr, kFormat},
    {"verbose", no_argument, nullptr, 'v'},
    {"quiet", no_argument, nullptr, 'q'},
    {"sim", optional_argument, nullptr, kSim},
    {"ipmi", required_argument, nullptr, kIpmi},
    {"answers", required_argument, nullptr, kAnswers},
    {"strict", no_argument, nullptr, kStrict},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
};
constexpr const char kShortOptions[] = "vqhV";

std::string ApplyGlobal(int id, const char* value, Options& options) {
    const std::string text = value != nullptr ? value : "";
    switch (id) {
        case kComponent:
            options.componentPath = text;
            break;
        case kState:
            options.statePath = text;
            break;
        case kForceState:
            options.forceState = true;
            break;
        case kName:
            options.componentName = text;
            break;
        case kDebug:
            options.debug = true;
            break;
        case kLang:
            options.hasLanguage = true;
            options.language = text;
            break;
        case kHost:
            options.hostFile = text;
            break;
        case kXml:
            options.xml = true;
            break;
        case kFormat:
            if (text == "text")
                options.format = OutputFormat::kText;
            else if (text == "json")
                options.format = OutputFormat::kJson;
            else if (text == "prometheus")
                options.format = OutputFormat::kPrometheus;
            else
                return strprintf(
                    Tr("invalid argument '%s' for '--format' (valid arguments: text, json, "
                       "prometheus)")
                        .c_str(),
                    text.c_str());
            break;
        case 'v':
            options.verbose = true;
            break;
        case 'q':
            options.quiet = true;
            break;
        case kSim:
            options.sim = true;
            options.simModel = text;
            break;
        case kIpmi:
            if (text.empty())
                return Tr("--ipmi needs the rack file: --ipmi=FILE");
            options.ipmiRack = text;
            break;
        case kAnswers:
            options.hasAnswers = true;
            options.answers = SplitList(text);
            break;
        case kStrict:
            options.strict = true;
            break;
        case 'h':
            options.help = true;
            break;
        case 'V':
            options.version = true;
            break;
    }
    return "";
}

// One getopt_long pass over argv (argv[0] is the program's name). inOrder: stop at the
// first argument that is not an option. Fills the command's options and leaves optind at
// the first argument not taken.
std::string Scan(std::vector<char*>& argv, bool inOrder, const std::vector<CommandOption>& own,
                 Options& options) {
    std::vector<struct option> table(std::begin(kGlobalOptions), std::end(kGlobalOptions));
    for (size_t i = 0; i < own.size(); ++i)
        table.push_back({own[i].name, own[i].hasValue ? required_argument : no_argument, nullptr,
                         kCommandOption + static_cast<int>(i)});
    table.push_back({nullptr, 0, nullptr, 0});
    // "+": stop at the command; ":": report a missing value as ':' (messages are ours).
    std::string shortOptions = std::string(inOrder ? "+:" : ":") + kShortOptions;
    for (const CommandOption& option : own)
        if (option.shortName != 0)
            shortOptions += std::string(1, option.shortName) + (option.hasValue ? ":" : "");
    optind = 0;  // a fresh scan
    opterr = 0;
    const int argc = static_cast<int>(argv.size()) - 1;
    while (true) {
        const int id = getopt_long(argc, argv.data(), shortOptions.c_str(), table.data(), nullptr);
        if (id == -1)
            return "";
        const std::string arg = optind >= 1 && optind - 1 < argc ? argv[optind - 1] : "";
        if (id == '?') {
            if (optopt != 0)
                return strprintf(Tr("invalid option -- '%c'").c_str(), optopt);
            return strprintf(Tr("unrecognized option '%s'").c_str(), arg.c_str());
        }
        if (id == ':')
            return strprintf(Tr("option '%s' requires an argument").c_str(),
                             arg.substr(0, arg.find('=')).c_str());
        size_t index = id >= kCommandOption ? static_cast<size_t>(id - kCommandOption) : own.size();
        for (size_t i = 0; i < own.size() && index == own.size(); ++i)
            if (own[i].shortName != 0 && id == own[i].shortName)
                index = i;
        if (index < own.size()) {
            options.commandOptions.emplace_back(own[index].name, optarg != nullptr ? optarg : "");
            continue;
        }
        const std::string problem = ApplyGlobal(id, optarg, options);
        if (!problem.empty())
            return problem;
    }
}

std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

bool Options::HasCommandOption(const std::string& name) const {
    for (const auto& option : commandOptions)
        if (option.first == name)
            return true;
    return false;
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    if (text.empty())
        return items;
    std::string item;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == ',' || text[i + 1] == '\\'))
            item += text[++i];
        else if (text[i] == ',')
            items.push_back(std::move(item)), item.clear();
        else
            item += text[i];
    }
    items.push_back(item);
    return items;
}

std::string ParseOptions(const std::vector<std::string>& args, Options& options,
                         const CommandOptionsLookup& commandOptions) {
    std::vector<std::string> global = {"vexhost"};
    global.insert(global.end(), args.begin(), args.end());
    std::vector<char*> argv = Argv(global);
    std::string problem = Scan(argv, true, {}, options);
    if (!problem.empty() || optind >= static_cast<int>(global.size()))
        return problem;
    options.command = argv[optind];
    const std::vector<CommandOption>* own = commandOptions(options.command);
    std::vector<std::string> rest = {"vexhost"};
    for (int i = optind + 1; i < static_cast<int>(global.size()); ++i)
        rest.push_back(argv[i]);
    if (own == nullptr)
        return "";
    std::vector<char*> restArgv = Argv(rest);
    problem = Scan(restArgv, false, *own, options);
    if (!problem.empty())
        return problem;
    for (int i = optind; i < static_cast<int>(rest.size()); ++i)
        options.arguments.push_back(restArgv[i]);
    return "";
}

std::string ProgramDirectory() {
    char path[PATH_MAX];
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
    return access(path.c_str(), F_OK) == 0;
}

}  // namespace

std::string LibraryDirectory() {
    std::string programDirectory = ProgramDirectory();
    const std::string installed = programDirectory + "/" VEXHOST_PRIVATE_LIBDIR;
    if (IsDirectory(installed))
        return installed;
    size_t slash = programDirectory.rfind('/');
    std::string parent = slash == std::string::npos ? "." : programDirectory.substr(0, slash);
    return (parent.empty() ? "" : parent) + "/lib";
}

std::string IpmiLibraryPath() {
    return LibraryDirectory() + "/ipmi/libxrbipmb.so";
}

std::string SimulatorPath() {
    const std::string directory = LibraryDirectory();
    const std::string installed = directory + "/sim/libxrbipmb.so";
    return IsFile(installed) ? installed : directory + "/libxrbipmb.so";
}
