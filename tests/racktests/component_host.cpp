/*
 * Plays the host's side of the component's C interface from a script. A Session initialises the
 * component and registers HostCallback; Run() then loads the replies, executes a runTest command
 * and gathers the prompts that the callback recorded meanwhile. Replies, prompts and the event
 * hook sit in one Script shared by all sessions of the process. Run() replaces the earlier replies
 * and prompts, while a hook stays until SetEventHook() changes it. The tests call UseRack() before
 * they create a Session.
 */
#include "component_host.h"

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <mutex>

#include "support/component_api.h"
#include "support/simulator.h"

namespace racktest {
namespace {

// The component's C interface, loaded once and kept: its static objects register classes
// and must not run twice.
const ComponentApi& Api() {
    return LoadedComponent();
}

// What the callback answers and records. Overlapping commands call it at the same time.
struct Script {
    std::mutex mutex;
    std::deque<std::string> replies;
    std::vector<ShownPrompt> prompts;
    EventHook hook = nullptr;
};

Script& TheScript() {
    static Script script;
    return script;
}

char* HostCallback(const char* text) {
    XmlObject document(text != nullptr ? text : "");
    Script& script = TheScript();
    EventHook hook = nullptr;
    {
        std::lock_guard<std::mutex> lock(script.mutex);
        // A prompt is recorded and answered under the lock, so overlapping prompts take their
        // replies one at a time. For other documents the lock covers just the reading of the hook.
        if (document.GetTag() != xmldef::diagPrompt) {
            hook = script.hook;
        } else {
            ShownPrompt shown{document.GetContent(), {}, document.GetAttributeValue(xmldef::type)};
            for (const XmlObject* option : document.FindObjects(xmldef::option))
                shown.options.push_back(option->GetAttributeValue(xmldef::caption));
            script.prompts.push_back(shown);
            std::string value;
            if (!script.replies.empty()) {
                value = script.replies.front();
                script.replies.pop_front();
            }
            XmlObject reply;
            reply.SetTag("diagPromptReply");
            reply.SetAttribute(xmldef::value, value);
            return Api().VorlanAllocReply(reply.GetXmlString().c_str());
        }
    }
    // The hook runs after the lock is released. It may send another command and wait for it, as a
    // cancel request from a second thread does, and a callback made for that command needs the
    // same lock.
    if (hook != nullptr)
        hook(document);
    return nullptr;
}

}  // namespace

void UseRack(const std::string& modelPath, const std::string& eepromDir) {
    support::SimulatorSetup setup;
    setup.rack = modelPath;
    setup.eepromDir = eepromDir;
    support::UseSimulator(setup);
}

void SetEventHook(EventHook hook) {
    std::lock_guard<std::mutex> lock(TheScript().mutex);
    TheScript().hook = hook;
}

Session::Session(const std::string& stateFile) {
    // Kept as a member because the destructor passes the same text to Uninitialize().
    configuration = "<configuration component=\"libvorlan.so\"";
    // Test paths are temporary folders: no character in them needs escaping.
    if (!stateFile.empty())
        configuration += " persistentFilename=\"" + stateFile + "\"";
    configuration += "/>";
    Api().Initialize(configuration.c_str());
    Api().SetCallback(&HostCallback);
    Api().FreeLastSetCallbackResult();
}

Session::~Session() {
    Api().Uninitialize(configuration.c_str());
}

XmlObject Session::Execute(const std::string& command) {
    // The answer is copied into a string before the component is told to free its own.
    const std::string answer = Api().ExecuteXMLCommand(command.c_str());
    Api().FreeLastExecuteXMLCommandResult();
    return XmlObject(answer);
}

XmlObject Session::Identify() {
    XmlObject answer = Execute("<id/>");
    for (const XmlObject* device : answer.FindMatchingObjects(xmldef::device))
        if (device->GetAttributeValue(xmldef::name) == "rack0")
            return *device;
    return XmlObject();
}

RunResult Session::Run(const std::string& test, const std::string& attributes,
                       const std::vector<std::string>& replies) {
    Script& script = TheScript();
    {
        // The lock has to end with this block: the callback takes it during Execute() and would
        // otherwise block.
        std::lock_guard<std::mutex> lock(script.mutex);
        script.replies.assign(replies.begin(), replies.end());
        script.prompts.clear();
    }
    const XmlObject answer =
        Execute("<runTest device=\"rack0\" test=\"" + test + "\" " + attributes + "/>");
    RunResult result;
    result.state = answer.GetAttributeValue(xmldef::currentState);
    if (const XmlObject* error = answer.FindFirstMatch(xmldef::error)) {
        result.message = error->GetAttributeValue(xmldef::errorCode);
        result.detail = error->GetContent();
    }
    std::lock_guard<std::mutex> lock(script.mutex);
    result.prompts = script.prompts;
    return result;
}

}  // namespace racktest
