// The live cases the doc examples name: short host sessions with the component through its
// C interface, on the simulator's default rack, untranslated.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

namespace docexamples {

// Commands a second host thread sends while the callback holds the case's first document
// tagged `tag` (a prompt waiting for the operator, an identification's first event).
struct Beside {
    std::string tag;
    std::vector<std::string> commands;
};

struct LiveCase {
    LiveCase(const char* name, std::vector<std::string> commands,
             std::vector<std::string> replies = {}, bool initialized = true,
             bool withoutAccessLibrary = false, Beside beside = {}, bool withoutCallback = false)
        : name(name),
          commands(std::move(commands)),
          replies(std::move(replies)),
          initialized(initialized),
          withoutAccessLibrary(withoutAccessLibrary),
          beside(std::move(beside)),
          withoutCallback(withoutCallback) {}

    const char* name;
    std::vector<std::string> commands;  // sent in order
    std::vector<std::string> replies;   // the host's replies to prompts, in order; then NULL
    bool initialized;                   // false: the commands come before Initialize
    bool withoutAccessLibrary;          // the access library cannot be loaded
    Beside beside;                      // none when its tag is empty
    bool withoutCallback;               // SetCallback is not called
};

const std::vector<LiveCase>& LiveCases();
const LiveCase* FindLiveCase(const std::string& name);

// Runs the case once and gives its transcript, in the order things happened:
//   <session>
//     <setCallback>SetCallback's answer</setCallback>  (unless withoutCallback)
//     <sent>a document sent through the callback</sent> ...
//     <beside>the answer to a command sent beside that document</beside> ...
//     <answer>the answer to a command</answer> ...
//   </session>
// A text that is not well-formed is kept as the text of its <sent> or <answer>, marked
// malformed="1".
const pugi::xml_document& Transcript(const LiveCase& liveCase);

}  // namespace docexamples
