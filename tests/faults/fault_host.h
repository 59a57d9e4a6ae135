// What the end-to-end fault tests share: the component loaded the way the host loads it,
// the simulator (or another access library) chosen per test, rack models written to private
// files, and a host whose callback answers prompts as a test scripts it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "support/component_api.h"
#include "support/files.h"
#include "support/simulator.h"
#include "vex/xml_object.h"
#include "vex/xmldef.h"

namespace faults {

using support::BuildPath;
using support::ReadText;
using support::SourcePath;
using support::TempPath;
using support::WriteText;

// The access library the component will load, and the rack model the simulator serves
// (empty: its built-in default rack), with no simulated bus time.
inline void UseAccessLibrary(const std::string& library, const std::string& model = "") {
    support::SimulatorSetup setup;
    setup.rack = model;
    setup.fullSpeed = true;
    support::UseAccessLibrary(library, setup);
}
inline std::string Simulator() {
    return support::SimulatorLibrary();
}
inline void UseSimulator(const std::string& model = "") {
    UseAccessLibrary(Simulator(), model);
}

// The example rack with extra model text inserted before its end (faults, for example),
// written to a private file; returns the path.
inline std::string ExampleRackWith(const std::string& name, const std::string& extra) {
    std::string text = ReadText(SourcePath("examples/racks/default.xml"));
    text.insert(text.rfind("</rack>"), extra + "\n");
    const std::string path = TempPath(name + ".xml");
    WriteText(path, text);
    return path;
}

// How the host's callback answers.
enum class Answer { Scripted, Null, NotXml };

// The host side of the callback: every document it receives is kept; prompts are answered
// from the script (in turn; NULL when it runs out), other events with NULL, unless the mode
// says otherwise. onPrompt runs before a prompt is answered (outside the lock).
class Host {
  public:
    static Host& Get() {
        static Host host;
        return host;
    }
    void Reset(Answer mode = Answer::Scripted, std::deque<std::string> script = {}) {
        std::lock_guard<std::mutex> lock(mutex_);
        mode_ = mode;
        script_ = std::move(script);
        documents_.clear();
        onPrompt_ = nullptr;
    }
    void OnPrompt(std::function<void()> action) {
        std::lock_guard<std::mutex> lock(mutex_);
        onPrompt_ = std::move(action);
    }
    std::vector<std::string> Documents() {
        std::lock_guard<std::mutex> lock(mutex_);
        return documents_;
    }
    // The descriptions of the "Error" events received so far.
    std::vector<std::string> ErrorEvents() {
        std::vector<std::string> found;
        for (const std::string& text : Documents()) {
            const XmlObject event(text);
            if (event.GetTag() == "diagEvent" &&
                event.GetAttributeValue(xmldef::caption, "") == "Error")
                found.push_back(event.GetAttributeValue(xmldef::description, ""));
        }
        return found;
    }
    static char* Callback(const char* document) { return Get().Receive(document); }

  private:
    static char* Copy(const std::string& text) {
        char* copy = new char[text.size() + 1];  // the component frees it with delete[]
        std::memcpy(copy, text.c_str(), text.size() + 1);
        return copy;
    }
    char* Receive(const char* document) {
        const std::string text = document != nullptr ? document : "";
        const bool prompt = text.rfind("<diagPrompt", 0) == 0;
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            documents_.push_back(text);
            if (prompt)
                action = onPrompt_;
        }
        if (action)
            action();
        std::lock_guard<std::mutex> lock(mutex_);
        switch (mode_) {
            case Answer::Null:
                return nullptr;
            case Answer::NotXml:
                return Copy("this is <not xml");
            case Answer::Scripted:
                break;
        }
        if (!prompt || script_.empty())
            return nullptr;
        const std::string reply = script_.front();
        script_.pop_front();
        return Copy(reply);
    }

    std::mutex mutex_;
    Answer mode_ = Answer::Scripted;
    std::deque<std::string> script_;
    std::vector<std::string> documents_;
    std::function<void()> onPrompt_;
};

inline std::string ButtonReply(int position) {
    return "<reply value=\"" + std::to_string(position) + "\"/>";
}

// A component for one test: initialised (with a state file when given), the host's callback
// registered unless told not to, and destroyed unsaved at the end.
class Session {
  public:
    explicit Session(const std::string& statePath = "", bool withCallback = true)
        : api(LoadedComponent()) {
        std::string configuration = "<configuration component=\"faults\"";
        if (!statePath.empty())
            configuration += " persistentFilename=\"" + statePath + "\"";
        api.Initialize((configuration + "/>").c_str());
        if (withCallback)
            api.RegisterCallback(&Host::Callback);
    }
    ~Session() { api.Uninitialize(nullptr); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    XmlObject Command(const std::string& command) const { return XmlObject(api.Execute(command)); }
    XmlObject Identify() const { return Command("<id/>"); }
    XmlObject Run(const std::string& test, const std::string& parameters = "") const {
        return Command("<runTest device=\"rack0\" test=\"" + test + "\" retries=\"0\" " +
                       parameters + "/>");
    }
    // True when the component knows the device (a cancel finds it; nothing is running).
    bool HasRack() const {
        const XmlObject answer = Command("<cancelTest device=\"rack0\" test=\"UIDTest\"/>");
        return answer.GetTag() == xmldef::diagOutput &&
               answer.GetAttributeValue(xmldef::status, "") == "Success";
    }

    const ComponentApi& api;
};

inline std::vector<const XmlObject*> Devices(const XmlObject& idResult) {
    return idResult.FindObjects(xmldef::device);
}

inline std::string ErrorCodeOf(const XmlObject& document) {
    const std::vector<const XmlObject*> errors = document.FindObjects(xmldef::error);
    return errors.empty() ? "" : errors.front()->GetAttributeValue(xmldef::errorCode, "");
}

}  // namespace faults
