/*
 * Drives the component from loading to shutdown and passes commands to it. Open must succeed
 * before any command: it checks the state file, sets the environment, loads and initialises the
 * component and registers the callback. Commands then go through Execute or ExecuteCancellable,
 * both built on Call, while documents the component sends meanwhile arrive in Callback and go to
 * the event display. Devices come from a discovery or from a restored state file, and
 * ExecuteOnDevice falls back from the second to the first. Two mutexes guard the event display and
 * the counting of result frees.
 */
#include "session/session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "session/answer.h"
#include "session/cancel_watcher.h"
#include "session/component_stderr.h"
#include "session/component_stdout.h"
#include "session/run_start.h"
#include "session/state_path.h"
#include "shell/exit_status.h"
#include "shell/notice.h"
#include "shell/translation.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "vex/xml_object.h"
#include "vex/xmldef.h"
#include "view/status_line.h"
#include "vorlan/vorlan.h"

namespace {

// The callback receives only a document, so it finds its session through this pointer. Open sets
// it and Close clears it; one session at a time can receive events.
Session* activeSession = nullptr;

constexpr const char kInstalledAccessLibrary[] = "/usr/lib/libxrbipmb.so";

// Problems of the discovery: kept in English for the JSON document, told to the operator
// in the chosen language.
constexpr const char* kLibraryUnusable = N_("access library unusable: %s: %s");
constexpr const char* kDiscoveryFailed = N_("rack discovery failed: %s");
constexpr const char* kUnreadableAnswer = N_("unreadable answer: %s");
constexpr const char* kNoDevice = N_("no device found");

}  // namespace

Session::Session(const Options& givenOptions) : options(givenOptions) {
    // The interrupted flag is a static of the watcher's file, so its address is valid even while
    // no CancelWatcher exists.
    PromptAnswerer answerer(options.hasAnswers, options.answers, isatty(STDIN_FILENO) != 0,
                            &CancelWatcher::Interrupted());
    SetQuiet(options.quiet);
    // Quiet wins over verbose and also turns the progress bar off; prompts are still handled.
    events =
        std::make_unique<EventDisplay>(options.verbose && !options.quiet,
                                       RedrawnLinesWanted() && !options.quiet, std::move(answerer));
}

Session::~Session() {
    Close();
}

std::string Session::ResolveComponentPath() const {
    if (!options.componentPath.empty())
        return options.componentPath;
    return LibraryDirectory() + "/libvorlan.so";
}

void Session::ChooseAccessLibrary() const {
    // The simulator only when asked for: results of a simulated rack on a server whose own
    // access library is missing would be results for a rack that does not exist.
    if (!options.ipmiRack.empty()) {
        // The final 1 replaces a value already in the environment. An IPMI rack takes precedence
        // over the simulator, and with neither option the environment stays as the user set it.
        setenv("XRBIPMB_LIBRARY", IpmiLibraryPath().c_str(), 1);
        setenv("XRBIPMB_IPMI_RACK", options.ipmiRack.c_str(), 1);
        return;
    }
    if (!options.sim)
        return;
    setenv("XRBIPMB_LIBRARY", SimulatorPath().c_str(), 1);
    if (!options.simModel.empty())
        setenv("XRBIPMB_RACK", options.simModel.c_str(), 1);
}

// Reads the variable ChooseAccessLibrary may have set, so it belongs after that call. It only
// tests that the file is readable; the library is not loaded here.
int Session::RequireAccessLibrary() {
    const char* chosen = std::getenv("XRBIPMB_LIBRARY");
    const std::string path = chosen != nullptr ? chosen : kInstalledAccessLibrary;
    if (access(path.c_str(), R_OK) == 0)
        return kGoOn;
    // Saved at once, because the formatting and translation calls below may change errno.
    const int error = errno;
    discoveryProblem = strprintf(kLibraryUnusable, path.c_str(), std::strerror(error));
    Error("%s\n",
          strprintf(Tr(kLibraryUnusable).c_str(), path.c_str(), std::strerror(error)).c_str());
    Error("%s", Tr("use --sim for the rack simulator, or set XRBIPMB_LIBRARY to the "
                   "access library's path\n")
                    .c_str());
    return kExitDiscoveryFailed;
}

// Takes the reason twice: why is recorded in discoveryProblem, shownWhy is printed within the
// translated message. The return value is constant so that callers can fail in one statement.
int Session::DiscoveryFailed(const std::string& why, const std::string& shownWhy) {
    discoveryProblem = strprintf(kDiscoveryFailed, why.c_str());
    Error("%s\n", strprintf(Tr(kDiscoveryFailed).c_str(), shownWhy.c_str()).c_str());
    return kExitDiscoveryFailed;
}

int Session::CheckStateFile() {
    if (options.statePath.empty())
        return kGoOn;
    const StatePath state = InspectStatePath(options.statePath);
    if (state.kind == StatePath::kForeign && !options.forceState) {
        Error(Tr("%s is not a state file; the state saved at the end would "
                 "overwrite it (give --force-state to allow that)\n")
                  .c_str(),
              options.statePath.c_str());
        return kExitUsage;
    }
    // Handed to ComponentStderr later, so that a failed save is not announced a second time when
    // the component reports it.
    saveFailureTold = !state.unsavable.empty();
    if (!state.unsavable.empty())
        Notice("%s", strprintf(Tr("the state file %s will not be saved: %s\n").c_str(),
                               options.statePath.c_str(), state.unsavable.c_str())
                         .c_str());
    // Only a recognised state file counts as a source of devices; a foreign file accepted by force
    // does not, so EnsureDevices will then discover.
    restoredFromState = state.kind == StatePath::kStateFile;
    return kGoOn;
}

// Initialize and Uninitialize both receive this document, so the component is given the same state
// file name for restoring and for saving. Without a state path the attribute is left out rather
// than set empty.
std::string Session::ConfigurationDocument() const {
    XmlObject configuration;
    configuration.SetTag("configuration");
    configuration.SetAttribute(xmldef::component, options.componentName);
    if (!options.statePath.empty())
        configuration.SetAttribute("persistentFilename", options.statePath);
    if (options.debug)
        configuration.SetAttribute("debugEnabled", "1");
    return configuration.GetXmlString();
}

XmlObject Session::NewCommand(const char* tag) const {
    XmlObject command;
    command.SetTag(tag);
    command.SetAttribute(xmldef::component, options.componentName);
    return command;
}

void* Session::Symbol(const char* name) const {
    return api.Symbol(name);
}

// The state file is checked before anything is loaded, so a refused path ends the command without
// touching the component. Each failure returns its exit status after telling the reason; kGoOn
// means commands may follow.
int Session::Open() {
    const int stateStatus = CheckStateFile();
    if (stateStatus != kGoOn)
        return stateStatus;
    ChooseAccessLibrary();
    const std::string path = ResolveComponentPath();
    std::string error, systemReason, missingFunction;
    if (!api.Load(path, &error, &systemReason, &missingFunction)) {
        // Two kinds of load failure are told apart: a library that loaded but lacks a required
        // function, and one the system could not load.
        if (!missingFunction.empty())
            Error(Tr("%s is no component: it has no %s\n").c_str(), path.c_str(),
                  missingFunction.c_str());
        else
            Error(Tr("cannot load the component %s: %s\n").c_str(), path.c_str(),
                  systemReason.c_str());
        return kExitNoComponent;
    }

    // The language goes in before Initialize, so it is already chosen when the component starts
    // up. The function is optional in a component and is required only when a language was asked
    // for.
    if (options.hasLanguage) {
        if (api.InitializeTCTranslator == nullptr) {
            Error("%s", Tr("the component has no InitializeTCTranslator\n").c_str());
            return kExitNoComponent;
        }
        api.InitializeTCTranslator(options.language.c_str());
    }
    {
        // Destroyed in reverse order: standard error is put back first, so the caught standard
        // output lines are then written to the real stream.
        ComponentStdout caught(ShowDebugLines());
        ComponentStderr stateLines(options.statePath, ShowDebugLines(), saveFailureTold);
        api.Initialize(ConfigurationDocument().c_str());
    }
    if (!api.IsInitialized()) {
        Error("%s", Tr("the component did not initialise\n").c_str());
        return kExitNoComponent;
    }
    // Set before the callback is registered, so that Close still uninitialises the component if a
    // later step fails.
    initialized = true;
    NoticeMissingCatalogues(options);
    // Set before SetCallback, so a document sent as soon as the callback is known finds its
    // session.
    activeSession = this;
    char* reply = api.SetCallback(&Session::Callback);
    // Copied before the free below, which ends the life of the component's text. A null reply
    // becomes an empty string and passes the error test.
    std::string replyText = reply != nullptr ? reply : "";
    api.FreeLastSetCallbackResult();
    if (replyText.find("<error") == 0) {
        Error(Tr("callback not accepted: %s\n").c_str(), replyText.c_str());
        return kExitNoComponent;
    }
    return kGoOn;
}

// May be called more than once, as the destructor calls it too: initialized is cleared after the
// first shutdown. The active session is cleared last, so events sent during Uninitialize still
// reach the display.
void Session::Close() {
    if (initialized) {
        ComponentStdout caught(ShowDebugLines());
        ComponentStderr stateLines(options.statePath, ShowDebugLines(), saveFailureTold);
        api.Uninitialize(ConfigurationDocument().c_str());
        initialized = false;
    }
    if (activeSession == this)
        activeSession = nullptr;
}

// Returns a copy of the result and then releases the component's own text, or counts the release
// for later. The lock is taken only after the command returns; held during it, it would keep a
// cancel from the other thread waiting until the command was over.
std::string Session::Call(const std::string& command) {
    char* result = api.ExecuteXMLCommand(command.c_str());
    std::string text = result != nullptr ? result : "";
    std::lock_guard<std::mutex> lock(resultsMutex);
    if (deferFrees)
        ++deferredFrees;
    else
        api.FreeLastExecuteXMLCommandResult();
    return text;
}

std::string Session::Execute(const std::string& command) {
    std::string result;
    {
        ComponentStdout caught(ShowDebugLines());
        result = Call(command);
    }
    events->FinishProgress();
    return result;
}

// Runs a command that Ctrl-C can cancel from the watcher thread. Two threads may then be inside
// Call at once, and since the free function names no result, one thread's free might hit text the
// other has not copied yet. The frees are therefore counted and made up for after the watcher has
// ended.
std::string Session::ExecuteCancellable(const std::string& command,
                                        const std::string& cancelCommand) {
    {
        std::lock_guard<std::mutex> lock(resultsMutex);
        deferFrees = true;
    }
    std::string result;
    RunStart start;
    {
        std::lock_guard<std::mutex> lock(eventsMutex);
        // Installed before the command starts, so the first progress update is not missed. It
        // refers to the local start, so it has to be removed again before this method returns.
        events->OnProgress([&start] { start.Begun(); });
    }
    {
        ComponentStdout caught(ShowDebugLines());
        // Declared after caught, so the thread is joined before standard output is put back.
        CancelWatcher watcher([this, &cancelCommand, &start] {
            if (start.WaitUntilBegun())
                Call(cancelCommand);
        });
        result = Call(command);
        // Must come before the watcher's destructor joins the thread: a cancel still waiting for a
        // run that never began would otherwise wait forever, and the join with it.
        start.Ended();
    }  // the watcher thread is joined here: no call is in progress any more
    {
        std::lock_guard<std::mutex> lock(eventsMutex);
        events->OnProgress(nullptr);
    }
    std::lock_guard<std::mutex> lock(resultsMutex);
    // One free for each call made: a command and one cancel leave a count of 2.
    for (; deferredFrees > 0; --deferredFrees)
        api.FreeLastExecuteXMLCommandResult();
    deferFrees = false;
    events->FinishProgress();
    return result;
}

namespace {

// The discovery's failure: the error document, or the error element the identification
// answer carries when the rack could not be reached; null when there is none.
const XmlObject* DiscoveryError(const XmlObject& answer) {
    // The pointer returned refers to the caller's answer or an element found in it, so it must not
    // outlive that answer.
    if (IsErrorDocument(answer))
        return &answer;
    const auto errors = answer.FindObjects(xmldef::error);
    return errors.empty() ? nullptr : errors.front();
}

// The text of an error element: its message and, when it has one, its detail.
std::string ErrorText(const XmlObject& error) {
    const std::string detail = error.GetContent();
    // Code "A" with content "b" gives "A: b"; without content it gives just "A".
    return error.GetAttributeValue(xmldef::errorCode, "") + (detail.empty() ? "" : ": " + detail);
}

// True when the answer is a result saying the component holds no such device.
bool SaysDeviceNotFound(const std::string& answer) {
    XmlObject element;
    // An unreadable answer counts as no such report, so ExecuteOnDevice hands it back unchanged
    // instead of discovering.
    if (!ParseAnswer(answer, element))
        return false;
    for (const XmlObject* error : element.FindObjects(xmldef::error))
        if (error->GetAttributeValue(xmldef::errorCode, "") == VORLAN_ERROR_DEVICE_NOT_FOUND)
            return true;
    return false;
}

}  // namespace

int Session::Discover() {
    const int libraryStatus = RequireAccessLibrary();
    if (libraryStatus != kGoOn)
        return libraryStatus;
    StatusLine status(RedrawnLinesWanted() && !Quiet(), Tr("discovering the rack ..."));
    discoveryText = Execute(NewCommand(xmldef::id).GetXmlString());
    const std::string& text = discoveryText;
    // The status line is removed before any message below is printed.
    status.Clear();
    // Records that the discovery command was run, whatever its answer holds; ExecuteOnDevice will
    // not start another one.
    discovered = true;
    if (!ParseAnswer(text, discoveryAnswer))
        return DiscoveryFailed(strprintf(kUnreadableAnswer, text.c_str()),
                               strprintf(Tr(kUnreadableAnswer).c_str(), text.c_str()));
    if (const XmlObject* error = DiscoveryError(discoveryAnswer))
        return DiscoveryFailed(ErrorText(*error), ErrorText(*error));
    const auto devices = discoveryAnswer.FindObjects(xmldef::device);
    if (devices.empty())
        return DiscoveryFailed(kNoDevice, Tr(kNoDevice));
    // A device described only in part (the bus stopped during the discovery) carries the
    // reason. What was found stays usable: a test starts the bus anew and says what it lacks.
    for (const XmlObject* device : devices) {
        const auto errors = device->FindObjects(xmldef::error);
        if (!errors.empty()) {
            // Called for its message and for discoveryProblem; the status is dropped because the
            // discovery goes on. The loop stops at the first such device, so one reason is told.
            DiscoveryFailed(ErrorText(*errors.front()), ErrorText(*errors.front()));
            incomplete = true;
            break;
        }
    }
    return kGoOn;
}

// Restored devices need no discovery, only an access library that can be read. Otherwise the rack
// is discovered once.
int Session::EnsureDevices() {
    if (restoredFromState)
        return RequireAccessLibrary();
    return discovered ? kGoOn : Discover();
}

std::string Session::ExecuteOnDevice(const std::string& command, const std::string& cancelCommand,
                                     int& status) {
    auto send = [&] {
        return cancelCommand.empty() ? Execute(command)
                                     : ExecuteCancellable(command, cancelCommand);
    };
    status = kGoOn;
    std::string answer = send();
    // A second attempt is made only if this session has not discovered yet, so the command is sent
    // at most twice.
    if (discovered || !SaysDeviceNotFound(answer))
        return answer;
    Notice("%s", Tr("the state file holds no such device; discovering\n").c_str());
    status = Discover();
    // When the discovery fails, the first answer is returned along with the failure status;
    // otherwise the command is sent again.
    return status != kGoOn ? answer : send();
}

bool Session::DescribeDevice(const std::string& name, XmlObject& device) {
    if (discovered) {
        for (const XmlObject* found : discoveryAnswer.FindObjects(xmldef::device))
            if (found->GetAttributeValue(xmldef::name, "") == name) {
                device = *found;
                return true;
            }
        return false;
    }
    // Restored devices: their kind's catalogue entry. A discovered device is named after its
    // kind with a number (rack0), the catalogue's entry after the kind alone.
    XmlObject catalogue;
    if (!ParseAnswer(Execute(NewCommand(xmldef::catalog).GetXmlString()), catalogue))
        return false;
    const auto entries = catalogue.FindObjects(xmldef::device);
    // Cuts the trailing digits: "rack12" becomes "rack". A name of digits only becomes empty,
    // because npos + 1 is 0.
    const std::string kind = name.substr(0, name.find_last_not_of("0123456789") + 1);
    for (const XmlObject* entry : entries)
        if (entry->GetAttributeValue(xmldef::name, "") == kind) {
            device = *entry;
            return true;
        }
    // With no entry of that kind, a catalogue holding a single entry still gives the description;
    // an empty one or one with several gives none.
    if (entries.size() != 1)
        return false;
    device = *entries.front();
    return true;
}

std::string Session::DiscoveredNames() const {
    std::string names;
    for (const XmlObject* device : discoveryAnswer.FindObjects(xmldef::device))
        names += (names.empty() ? "" : ", ") + device->GetAttributeValue(xmldef::name, "");
    return names;
}

// Called by the component, possibly while a command is running. A null return means no reply,
// which is also how an unanswered prompt is reported, since its reply text is empty.
char* Session::Callback(const char* document) {
    Session* session = activeSession;
    if (session == nullptr || document == nullptr)
        return nullptr;
    std::string reply;
    {
        // Handle changes the display's progress state and the answer list, so documents are taken
        // one at a time; ExecuteCancellable uses the same lock to change the progress listener.
        std::lock_guard<std::mutex> lock(session->eventsMutex);
        reply = session->events->Handle(document);
    }
    if (reply.empty())
        return nullptr;
    // The component frees the reply with array delete.
    if (session->api.VorlanAllocReply != nullptr)
        return session->api.VorlanAllocReply(reply.c_str());
    // The extra byte holds the terminating zero, which the copy below includes.
    char* copy = new char[reply.size() + 1];
    std::memcpy(copy, reply.c_str(), reply.size() + 1);
    return copy;
}
