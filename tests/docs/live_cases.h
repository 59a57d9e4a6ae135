// The live cases the doc examples name: short host sessions with the component through its
// C interface, on the simulator's default rack, untranslated.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

namespace docexamples {

struct LiveCase {
    LiveCase(const char* name, std::vector<std::string> commands,
             std::vector<std::string> replies = {}, bool initialized = true,
             bool withoutAccessLibrary = false)
        : name(name),
          commands(std::move(commands)),
          replies(std::move(replies)),
          initialized(initialized),
          withoutAccessLibrary(withoutAccessLibrary) {}

    const char* name;
    std::vector<std::string> commands;  // sent in order
    std::vector<std::string> replies;   // the host's replies to prompts, in order; then NULL
    bool initialized;                   // false: the commands come before Initialize
    bool withoutAccessLibrary;          // the access library cannot be loaded
};

const std::vector<LiveCase>& LiveCases();
const LiveCase* FindLiveCase(const std::string& name);

// Runs the case once and gives its transcript, in the order things happened:
//   <session>
//     <setCallback>SetCallback's answer</setCallback>
//     <sent>a document sent through the callback</sent> ...
//     <answer>the answer to a command</answer> ...
//   </session>
// A text that is not well-formed is kept as the text of its <sent> or <answer>, marked
// malformed="1".
const pugi::xml_document& Transcript(const LiveCase& liveCase);

}  // namespace docexamples
