/*
 * Catches standard output while an object lives, then replays the lines on standard error. The
 * destructor drops debug and processor lines unless showDebugLines is set, and sums up any number
 * of processor lines in one notice.
 */
#include "session/component_stdout.h"

#include <cstdio>
#include <regex>

#include "shell/notice.h"
#include "shell/standard_output.h"
#include "shell/translation.h"

// The whole line must match: "test = x (size = 12)" does, "test = x" does not.
bool IsComponentDebugLine(const std::string& line) {
    static const std::regex kDebugLine(R"(tempBuf = .*|test = .* \(size = \d+\))");
    return std::regex_match(line, kDebugLine);
}

bool IsManagementProcessorLine(const std::string& line) {
    return line == "Error getting kestol information" || line == "error getting NET function." ||
           line == "error building network address.";
}

ComponentStdout::ComponentStdout(bool showDebugLines) : showDebugLines(showDebugLines) {
    // Flushed before the catch starts, since text still buffered would otherwise end up among the
    // component's lines.
    FlushStandardOutput();
    caught = std::make_unique<CaughtOutput>(stdout);
}

ComponentStdout::~ComponentStdout() {
    // A write failure in the catch is not one of the answer's (FlushStandardOutput kept any
    // of those).
    bool processorSilent = false;
    for (const std::string& line : caught->Release()) {
        const bool processorLine = IsManagementProcessorLine(line);
        processorSilent = processorSilent || processorLine;
        if (showDebugLines || !(IsComponentDebugLine(line) || processorLine))
            std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (processorSilent)
        Notice("%s", Tr("the management processor of this server's chassis did not answer; the "
                        "rack's report leaves that chassis out\n")
                         .c_str());
}
