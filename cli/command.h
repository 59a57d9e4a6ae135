// The commands of vexhost. Each command lives in a file of its own under commands/ and
// registers itself with VEXHOST_COMMAND, so adding one touches no other file.
#pragma once

#include <string>
#include <vector>

class Session;

// Exit statuses of the program.
enum ExitStatus {
    kExitAnswer = 0,         // the component answered (run: the test passed)
    kExitNotPassed = 1,      // run/diagnose: failed, blocked, canceled or unavailable
    kExitUsage = 2,          // the command line is wrong
    kExitErrorDocument = 3,  // the component answered with an error document
    kExitNoComponent = 4,    // the component could not be loaded or initialised
};

struct Command {
    const char* name;
    // First line: the synopsis after "vexhost"; further lines: what the command does.
    const char* usage;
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

#define VEXHOST_COMMAND(id, name, usage, function) \
    static const CommandRegistrar id##Registrar{Command{name, usage, function}};

// Prints "vexhost: usage: vexhost SYNOPSIS" for the command and returns kExitUsage.
int UsageError(const Command& command, const std::string& problem);
