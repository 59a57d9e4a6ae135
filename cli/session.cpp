/*
 * Loads the component library, initialises it, passes it XML commands and shuts it down. Open
 * comes before any command, and the destructor calls Close. Commands go through Call, which copies
 * each answer and either frees the component's buffer or counts it for later. In the other
 * direction the component calls Callback, which finds the session through a global pointer and
 * hands the document to the event display.
 */
#include "session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cancel_watcher.h"
#include "translation.h"
#include "vex/errors.h"
#include "vex/xml_object.h"
#include "vex/xmldef.h"

namespace {

// The callback receives only a document, with no context argument, so this is how it finds its
// session. Only one session at a time can receive callbacks.
Session* activeSession = nullptr;

constexpr const char kInstalledAccessLibrary[] = "/usr/lib/libxrbipmb.so";

// While the component works, what it prints on standard output (a few trace lines of the
// rack report) goes to standard error, so standard output carries only the answer.
class StdoutToStderr {
  public:
    // The flush sends text already buffered by this program to the real standard output before the
    // descriptor is switched. If dup fails, saved is -1 and nothing is redirected.
    StdoutToStderr() {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        if (saved >= 0)
            dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~StdoutToStderr() {
        // Text still in the buffer must leave while the descriptor points at standard error, or it
        // would end up in the answer.
        std::fflush(stdout);
        if (saved < 0)
            return;
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    StdoutToStderr(const StdoutToStderr&) = delete;
    StdoutToStderr& operator=(const StdoutToStderr&) = delete;

  private:
    int saved;
};

bool FileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

}  // namespace

Session::Session(const Options& givenOptions) : options(givenOptions) {
    PromptAnswerer answerer(options.hasAnswers, options.answers, isatty(STDIN_FILENO) != 0,
                            &CancelWatcher::Interrupted());
    events = std::make_unique<EventDisplay>(options.verbose, isatty(STDERR_FILENO) != 0,
                                            std::move(answerer));
}

Session::~Session() {
    Close();
}

std::string Session::ResolveComponentPath() const {
    if (!options.componentPath.empty())
        return options.componentPath;
    return LibraryDirectory() + "/libvorlan.so";
}

// Open calls this before loading the component, so the environment is already set by then. With
// options.sim the simulator replaces any XRBIPMB_LIBRARY already set; without it, an existing
// value is kept, and the simulator is used only if the installed library is missing too.
void Session::ChooseAccessLibrary() const {
    const std::string simulator = SimulatorPath();
    if (options.sim) {
        setenv("XRBIPMB_LIBRARY", simulator.c_str(), 1);
        if (!options.simModel.empty())
            setenv("XRBIPMB_RACK", options.simModel.c_str(), 1);
        return;
    }
    if (std::getenv("XRBIPMB_LIBRARY") == nullptr && !FileExists(kInstalledAccessLibrary)) {
        setenv("XRBIPMB_LIBRARY", simulator.c_str(), 1);
        std::fprintf(stderr,
                     Tr("vexhost: no access library at %s; using the simulator %s\n").c_str(),
                     kInstalledAccessLibrary, simulator.c_str());
    }
}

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

bool Session::Open() {
    ChooseAccessLibrary();
    const std::string path = ResolveComponentPath();
    std::string error;
    if (!api.Load(path, &error)) {
        std::fprintf(stderr, "vexhost: %s\n", error.c_str());
        return false;
    }

    // The translator function is optional in the component; its absence is an error only when a
    // language was asked for.
    if (options.hasLanguage) {
        if (api.InitializeTCTranslator == nullptr) {
            std::fputs(Tr("vexhost: the component has no InitializeTCTranslator\n").c_str(),
                       stderr);
            return false;
        }
        api.InitializeTCTranslator(options.language.c_str());
    }
    // Checked before Initialize, so it tells whether a state file was there before this run.
    // EnsureDevices relies on it.
    restoredFromState = !options.statePath.empty() && FileExists(options.statePath);
    StdoutToStderr quiet;
    api.Initialize(ConfigurationDocument().c_str());
    if (!api.IsInitialized()) {
        std::fputs(Tr("vexhost: the component did not initialise\n").c_str(), stderr);
        return false;
    }
    // From here on Close sends Uninitialize, even if the callback is refused below.
    initialized = true;
    // Set before SetCallback, so a document sent during registration already finds its session.
    activeSession = this;
    char* reply = api.SetCallback(&Session::Callback);
    // Copied before the free call, which ends the life of the component's buffer.
    std::string replyText = reply != nullptr ? reply : "";
    api.FreeLastSetCallbackResult();
    if (replyText.find("<error") == 0) {
        std::fprintf(stderr, Tr("vexhost: callback not accepted: %s\n").c_str(), replyText.c_str());
        return false;
    }
    return true;
}

// Can be called repeatedly, since the flag lets Uninitialize through once. activeSession is
// cleared only afterwards, so events sent during shutdown still reach the display.
void Session::Close() {
    if (initialized) {
        StdoutToStderr quiet;
        api.Uninitialize(ConfigurationDocument().c_str());
        initialized = false;
    }
    if (activeSession == this)
        activeSession = nullptr;
}

// The lock covers only the freeing. Held during ExecuteXMLCommand, it would make a cancel command
// wait for the very command it is to stop.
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
        // The inner block restores standard output before FinishProgress is called.
        StdoutToStderr quiet;
        result = Call(command);
    }
    events->FinishProgress();
    return result;
}

std::string Session::ExecuteCancellable(const std::string& command,
                                        const std::string& cancelCommand) {
    {
        std::lock_guard<std::mutex> lock(resultsMutex);
        deferFrees = true;
    }
    std::string result;
    {
        StdoutToStderr quiet;
        // Declared after quiet and so destroyed first: output stays redirected until the watcher's
        // thread has ended. The answer to the cancel command is dropped.
        CancelWatcher watcher([this, &cancelCommand] { Call(cancelCommand); });
        result = Call(command);
    }  // the watcher thread is joined here: no call is in progress any more
    std::lock_guard<std::mutex> lock(resultsMutex);
    // One free for each counted call: 1 for a command that ran undisturbed, 2 when one cancel
    // command overlapped it.
    for (; deferredFrees > 0; --deferredFrees)
        api.FreeLastExecuteXMLCommandResult();
    deferFrees = false;
    events->FinishProgress();
    return result;
}

// A failed discovery is only reported on standard error; the caller gets no status.
void Session::EnsureDevices() {
    if (restoredFromState)
        return;
    XmlObject answer;
    const std::string text = Execute(NewCommand(xmldef::id).GetXmlString());
    try {
        answer.Parse(text);
    } catch (const VexWarning&) {
    }
    if (answer.GetTag() == xmldef::error)
        std::fprintf(stderr, Tr("vexhost: discovery failed: %s\n").c_str(), text.c_str());
}

// Static, because the component takes a plain function pointer. Null tells it there is no reply.
char* Session::Callback(const char* document) {
    Session* session = activeSession;
    if (session == nullptr || document == nullptr)
        return nullptr;
    std::string reply = session->events->Handle(document);
    if (reply.empty())
        return nullptr;
    // The component frees the reply with array delete.
    if (session->api.VorlanAllocReply != nullptr)
        return session->api.VorlanAllocReply(reply.c_str());
    // The extra byte holds the terminating zero, which memcpy copies along: a reply of 3
    // characters takes 4 bytes. This path serves components without VorlanAllocReply.
    char* copy = new char[reply.size() + 1];
    std::memcpy(copy, reply.c_str(), reply.size() + 1);
    return copy;
}
