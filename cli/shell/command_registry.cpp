#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "shell/command.h"
#include "shell/notice.h"

namespace {
// Built on first use: registrars in other files may run before this file's statics.
std::map<std::string, Command>& Commands() {
    static std::map<std::string, Command> commands;
    return commands;
}
}  // namespace

void CommandRegistry::Add(const Command& command) {
    Commands()[command.name] = command;
}

const Command* CommandRegistry::Find(const std::string& name) {
    auto found = Commands().find(name);
    return found == Commands().end() ? nullptr : &found->second;
}

std::vector<Command> CommandRegistry::All() {
    std::vector<Command> all;
    for (const auto& entry : Commands())
        all.push_back(entry.second);
    return all;
}

int UsageError(const Command& command, const std::string& problem) {
    const char* end = std::strchr(command.usage, '\n');
    std::string synopsis = end ? std::string(command.usage, end) : std::string(command.usage);
    if (!problem.empty())
        Error("%s\n", problem.c_str());
    // The usage line stays English, like the help it quotes.
    Error("usage: vexhost [options] %s\n", synopsis.c_str());
    return kExitUsage;
}

void PrintCommandHelp(const Command& command) {
    std::printf("usage: vexhost [options] %s\n", command.usage);
    std::printf("\n(see vexhost --help for the global options and the exit statuses)\n");
}
