/*
 * Plays scripted host sessions against the loaded component and keeps what passed both ways as an
 * XML transcript. Run loads a case into the one shared Recorder, sends the commands, and appends
 * each answer; meanwhile RecordingCallback appends the documents the component sends and feeds
 * back the scripted replies. Both sides write to the same session node, so the recorder's mutex
 * guards it. Transcript runs a case on first request and afterwards hands out the stored result.
 */
#include "live_cases.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "support/component_api.h"
#include "support/files.h"
#include "support/simulator.h"

namespace docexamples {
namespace {

const char* const kZoneRun =
    "<runTest device=\"rack0\" test=\"chassisPowerZoneTest\" chassisNo=\"1\" retries=\"0\"/>";
const char* const kLedRun = "<runTest device=\"rack0\" test=\"RackLEDTest\" retries=\"0\"/>";

// Fields are positional, so a case that sets a late one spells out the defaults before it:
// "identify-beside" passes {}, true, false to reach its Beside.
std::vector<LiveCase> MakeCases() {
    std::vector<LiveCase> cases = {
        {"catalog", {"<catalog/>"}},
        {"identify", {"<id/>"}},
        {"identify-without-library", {"<id/>"}, {}, true, /*withoutAccessLibrary=*/true},
        {"invalid-command", {"<bogus/>"}},
        {"catalog-without-callback", {"<catalog/>"}, {}, true, false, {}, /*withoutCallback=*/true},
        {"malformed-command", {"<runTest device=\"rack0\""}},
        {"uninitialized", {"<catalog/>"}, {}, /*initialized=*/false},
        {"version", {"<getDiagVersion/>"}},
        {"zone-test-fails", {"<id/>", kZoneRun}},
        {"run-unknown-device", {"<runTest device=\"rack9\" test=\"UIDTest\"/>"}},
        {"cancel", {"<id/>", "<cancelTest device=\"rack0\" test=\"UIDTest\"/>"}},
        {"cancel-unknown-test", {"<id/>", "<cancelTest device=\"rack0\" test=\"ledTest\"/>"}},
        {"cancel-unknown-device", {"<cancelTest device=\"rack9\" test=\"UIDTest\"/>"}},
        {"led-test-passes",
         {"<id/>", kLedRun},
         {"<diagPromptReply value=\"0\"/>", "<diagPromptReply value=\"0\"/>",
          "<diagPromptReply value=\"0\"/>"}},
        {"led-test-unanswered", {"<id/>", kLedRun}},
        {"led-test-reply-not-xml", {"<id/>", kLedRun}, {"Yes"}},
        {"diagnosis", {"<id/>", "<runDiagnosis device=\"rack0\"/>"}},
        {"diagnosis-unknown-device", {"<runDiagnosis device=\"rack9\"/>"}},
        {"led-test-beside-prompt",
         {"<id/>", kLedRun},
         {"<diagPromptReply value=\"0\"/>", "<diagPromptReply value=\"0\"/>",
          "<diagPromptReply value=\"0\"/>"},
         true,
         false,
         {"diagPrompt", {"<id/>", kLedRun}}},
        {"identify-beside", {"<id/>"}, {}, true, false, {"diagEvent", {kZoneRun}}}};
    return cases;
}

// What the callback records and answers while a case runs.
struct Recorder {
    // Guards the fields below; not recursive, so it must be free whenever a command may trigger
    // the callback.
    std::mutex mutex;
    std::deque<std::string> replies;
    Beside beside;  // cleared once sent
    // A handle into the transcript of the current Run, which owns the nodes.
    pugi::xml_node session;
};

// The callback is a plain function pointer without a context argument, so its state has to be
// reachable globally.
Recorder& TheRecorder() {
    static Recorder recorder;
    return recorder;
}

// Empty text has no document element and therefore takes the malformed branch too.
void Append(pugi::xml_node session, const char* tag, const std::string& text) {
    pugi::xml_node wrapper = session.append_child(tag);
    pugi::xml_document document;
    if (document.load_string(text.c_str()) && document.document_element()) {
        for (const pugi::xml_node& child : document.children())
            wrapper.append_copy(child);
    } else {
        wrapper.append_attribute("malformed") = "1";
        wrapper.text() = text.c_str();
    }
}

char* RecordingCallback(const char* text) {
    Recorder& recorder = TheRecorder();
    std::lock_guard<std::mutex> lock(recorder.mutex);
    const std::string document = text != nullptr ? text : "";
    Append(recorder.session, "sent", document);
    pugi::xml_document parsed;
    // The parse result is not needed: text without any element gives an empty name, which matches
    // neither test below.
    parsed.load_string(document.c_str());
    const std::string tag = parsed.document_element().name();
    if (!recorder.beside.tag.empty() && tag == recorder.beside.tag) {
        // The other thread must not need this callback (nor the recorder) to answer.
        std::vector<std::string> answers;
        // The thread fills answers by reference; they are read only after the join.
        std::thread host([&answers, commands = recorder.beside.commands] {
            for (const std::string& command : commands)
                answers.push_back(LoadedComponent().Execute(command));
        });
        host.join();
        for (const std::string& answer : answers)
            Append(recorder.session, "beside", answer);
        // Cleared so that a later document with the same tag, such as the LED test's second
        // prompt, does not send the commands again.
        recorder.beside = Beside();
    }
    // Documents other than prompts use up no reply. With three replies, a fourth prompt gets NULL.
    if (tag != "diagPrompt" || recorder.replies.empty())
        return nullptr;
    const std::string reply = recorder.replies.front();
    recorder.replies.pop_front();
    // The local string ends with this function, so its own pointer could not be returned.
    return LoadedComponent().VorlanAllocReply(reply.c_str());
}

void SetEnvironment(bool accessLibrary) {
    support::UseAccessLibrary(accessLibrary ? support::SimulatorLibrary()
                                            : "/opt/rack/lib/libxrbipmb.so");
    // LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG, so an inherited value would
    // defeat the setting below.
    for (const char* name :
         {"XRBIPMB_TRACE", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "KQDIAGSWRITEDIR"})
        unsetenv(name);
    setenv("LANG", "C", 1);
}

pugi::xml_document Run(const LiveCase& liveCase) {
    const ComponentApi& api = LoadedComponent();
    SetEnvironment(!liveCase.withoutAccessLibrary);
    pugi::xml_document transcript;
    Recorder& recorder = TheRecorder();
    {
        // Replaces all state, so replies or a Beside left unused by the previous case cannot leak
        // into this one.
        std::lock_guard<std::mutex> lock(recorder.mutex);
        recorder.session = transcript.append_child("session");
        recorder.replies.assign(liveCase.replies.begin(), liveCase.replies.end());
        recorder.beside = liveCase.beside;
    }
    const char* configuration = "<configuration component=\"libvorlan.so\"/>";
    if (liveCase.initialized)
        api.Initialize(configuration);
    if (!liveCase.withoutCallback) {
        const std::string callbackAnswer = api.RegisterCallback(&RecordingCallback);
        std::lock_guard<std::mutex> lock(recorder.mutex);
        Append(recorder.session, "setCallback", callbackAnswer);
    }
    for (const std::string& command : liveCase.commands) {
        // Runs unlocked because the callback takes the mutex during the call; documents sent
        // meanwhile thus precede the answer.
        const std::string answer = api.Execute(command);
        std::lock_guard<std::mutex> lock(recorder.mutex);
        Append(recorder.session, "answer", answer);
    }
    api.Uninitialize(nullptr);
    // Puts the simulator back for whatever runs next in this process.
    SetEnvironment(true);
    return transcript;
}

}  // namespace

const std::vector<LiveCase>& LiveCases() {
    static const std::vector<LiveCase> cases = MakeCases();
    return cases;
}

// The pointer stays valid, as the list is never changed once built; an unknown name gives null.
const LiveCase* FindLiveCase(const std::string& name) {
    for (const LiveCase& c : LiveCases())
        if (name == c.name)
            return &c;
    return nullptr;
}

// Cached by name, so two cases sharing a name would share the first one's transcript. Map
// insertions do not move existing entries, so references returned earlier remain valid.
const pugi::xml_document& Transcript(const LiveCase& liveCase) {
    static std::map<std::string, pugi::xml_document> transcripts;
    auto found = transcripts.find(liveCase.name);
    if (found == transcripts.end())
        found = transcripts.emplace(liveCase.name, Run(liveCase)).first;
    return found->second;
}

}  // namespace docexamples
