// Presenting the component's answers for a person.
#pragma once

#include <cstdio>
#include <string>

#include "session/answer.h"
#include "shell/options.h"
#include "vex/xml_object.h"

// "error: MESSAGE: DETAIL [KEY]" for an error or warning element.
void PrintError(const XmlObject& error, FILE* out, const char* indent = "");

// Prints the answer as it came with --xml, the error document in plain words (or as the
// JSON document of that command with --format=json) otherwise, and returns
// kExitErrorDocument for an error document, kGoOn for any other answer (which the command
// presents itself).
int PrintRawOrError(const Options& options, const std::string& answer, const char* command);

// A run's or a diagnosis's answer for the command to present: PrintRawOrError, then the
// answer parsed into `result`. kGoOn when `result` holds it, else the exit status (an
// answer that cannot be read is told on standard error and does not pass).
int ReadResult(const Options& options, const std::string& answer, const char* command,
               XmlObject& result);

// The text of an attribute, or "-" when it is empty.
std::string OrDash(const std::string& text);
