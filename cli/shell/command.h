// The commands of vexhost. Each command lives in a file of its own under commands/ and
// registers itself with VEXHOST_COMMAND, so adding one touches no other file.
#pragma once

#include <string>
#include <vector>

#include "shell/exit_status.h"
#include "shell/options.h"

class Session;

// The output formats a command writes besides text (bits).
enum : unsigned { kFormatsText = 0, kFormatJson = 1, kFormatPrometheus = 2 };

struct Command {
    const char* name;
    // First line: the synopsis after "vexhost"; further lines: what the command does.
    const char* usage;
    std::vector<CommandOption> options;
    unsigned formats;
    int (*run)(Session& session, const std::vector<std::string>& args);
};

class CommandRegistry {
  public:
    static void Add(const Command& command);
    static const Command* Find(const std::string& name);
    // In name order.
    static std::vector<Command> All();
};

struct CommandRegistrar {
    explicit CommandRegistrar(const Command& command) { CommandRegistry::Add(command); }
};

#define VEXHOST_COMMAND(id, name, usage, options, formats, function) \
    static const CommandRegistrar id##Registrar{Command{name, usage, options, formats, function}};

// Prints "vexhost: PROBLEM" and "vexhost: usage: vexhost SYNOPSIS" for the command and
// returns kExitUsage.
int UsageError(const Command& command, const std::string& problem);

// The command's help: its synopsis and description.
void PrintCommandHelp(const Command& command);
