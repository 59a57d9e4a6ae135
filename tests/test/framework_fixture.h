// Small stand-ins for the test framework's tests: a device, a test whose body follows a
// script, and a live component whose host callback records every document and answers
// prompts from a script (optionally holding the reply until released).
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "component/entry_points.h"
#include "component/test_component.h"
#include "device/device.h"
#include "test/test.h"
#include "vex/errors.h"
#include "vex/xml_object.h"
#include "vex/xmldef.h"

class FakeDevice : public Device {
  public:
    explicit FakeDevice(const std::string& name = "Rack0") : Device(name, false) {}
    std::string GetClassName() const override { return "FakeDevice"; }
    void DoID(XmlObject&, bool) override {}
    const char* GetRealClassName() const override { return "FakeDevice"; }
    Persistent* CreateCopy() const override { return new FakeDevice(*this); }
    void CopyFromPointer(const Persistent*) override {}
};

// What one try of a ScriptedTest does.
enum class Outcome {
    Pass,
    Fail,
    ThrowVex,
    ThrowFrontend,
    ThrowCString,
    ThrowRuntime,
    ThrowString,
    ThrowInt
};

class ScriptedTest : public Test {
  public:
    explicit ScriptedTest(Device* device, const std::string& name = "T1") : Test(name, device) {}

    std::deque<Outcome> outcomes;  // one per try; an empty script passes
    std::function<void(ScriptedTest&)> onTry, onSetup, onCleanup;
    std::function<void()> onSetParameters;
    std::vector<std::string> tryAttributes;  // currentTry as each try saw it
    int setups = 0, cleanups = 0;
    bool locks = false;

    bool LocksDevice() override { return locks; }
    void SetParameters() override {
        if (onSetParameters)
            onSetParameters();
    }
    void DoSetup(const XmlObject&) override {
        ++setups;
        if (onSetup)
            onSetup(*this);
    }
    void DoCleanup(const XmlObject&) override {
        ++cleanups;
        if (onCleanup)
            onCleanup(*this);
    }
    bool DoRun(const XmlObject& command) override {
        tryAttributes.push_back(command.GetAttributeValue(xmldef::currentTry));
        if (onTry)
            onTry(*this);
        if (outcomes.empty())
            return true;
        Outcome next = outcomes.front();
        if (outcomes.size() > 1)
            outcomes.pop_front();  // the last outcome repeats
        switch (next) {
            case Outcome::Pass:
                return true;
            case Outcome::Fail:
                return false;
            case Outcome::ThrowVex:
                throw VexError("Bad data", "detail");
            case Outcome::ThrowFrontend:
                throw FrontendError("Bad input", "detail");
            case Outcome::ThrowCString:
                throw "boom";
            case Outcome::ThrowRuntime:
                throw std::runtime_error("runtime trouble");
            case Outcome::ThrowString:
                throw std::string("string trouble");
            case Outcome::ThrowInt:
                throw 7;
        }
        return false;
    }
    int Tries() const { return static_cast<int>(tryAttributes.size()); }

    // Settings a derived test makes in its constructor.
    void SetInteractive(bool on) { interactive = on; }
    void SetRomTest(bool on) { romTest = on; }
    void SetCaption(const std::string& text) { caption = text; }
    void SetBlankPromptTitle(bool on) { blankPromptTitle = on; }
    void SetLastCpu(int cpu) { lastCpu = cpu; }
    void SetCatalogExtras(bool runNow, int uiTime, const std::string& why) {
        runMeNow = runNow;
        disableUITime = uiTime;
        unavailable = why;
    }

    const char* GetRealClassName() const override { return "ScriptedTest"; }
    Persistent* CreateCopy() const override { return new ScriptedTest(*this); }
    void CopyFromPointer(const Persistent*) override {}
};

// The host side of the component: documents sent and scripted replies.
class RecordingHost {
  public:
    static RecordingHost& Get() {
        static RecordingHost host;
        return host;
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(mutex);
        documents.clear();
        replies.clear();
        holdPrompts = false;
        promptsWaiting = 0;
        onPrompt = nullptr;
    }
    void Reply(const std::string& value) {
        std::lock_guard<std::mutex> lock(mutex);
        replies.push_back(value);
    }
    // Prompt replies wait until Release().
    void HoldPrompts() {
        std::lock_guard<std::mutex> lock(mutex);
        holdPrompts = true;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        holdPrompts = false;
        changed.notify_all();
    }
    void WaitForWaitingPrompt() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return promptsWaiting > 0; });
    }
    std::vector<XmlObject> Documents(const std::string& tag) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<XmlObject> found;
        for (const std::string& text : documents) {
            XmlObject document(text);
            if (document.GetTag() == tag)
                found.push_back(document);
        }
        return found;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return documents.size();
    }
    std::function<void()> onPrompt;  // runs inside the callback for each prompt

    static char* Callback(const char* document) { return Get().Answer(document); }

  private:
    char* Answer(const char* document) {
        std::unique_lock<std::mutex> lock(mutex);
        documents.emplace_back(document);
        if (XmlObject(document).GetTag() != xmldef::diagPrompt)
            return nullptr;
        if (onPrompt) {
            auto hook = onPrompt;
            lock.unlock();
            hook();
            lock.lock();
        }
        ++promptsWaiting;
        changed.notify_all();
        changed.wait(lock, [this] { return !holdPrompts; });
        --promptsWaiting;
        // Unscripted prompts get a reply without a value (the first option); a scripted
        // empty reply is no reply at all.
        std::string reply = "<reply/>";
        if (!replies.empty()) {
            reply = replies.front();
            replies.pop_front();
        }
        if (reply.empty())
            return nullptr;
        char* text = new char[reply.size() + 1];
        std::memcpy(text, reply.c_str(), reply.size() + 1);
        return text;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> documents;
    std::deque<std::string> replies;
    bool holdPrompts = false;
    int promptsWaiting = 0;
};

class RecordingComponent : public TestComponent {
  public:
    std::string Catalog() override { return ""; }
    std::string ID() override { return ""; }
    const char* GetRealClassName() const override { return "RecordingComponent"; }
    Persistent* CreateCopy() const override { return nullptr; }
    void CopyFromPointer(const Persistent*) override {}
};

// Installs a live component with the recording callback for the length of a test.
class FrameworkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RecordingHost::Get().Reset();
        component = new RecordingComponent;
        component->SetCallback(&RecordingHost::Callback);
        pTestComponent = component;
    }
    void TearDown() override {
        pTestComponent = nullptr;
        delete component;
    }
    static XmlObject Request(
        std::initializer_list<std::pair<const char*, const char*>> attributes) {
        XmlObject request;
        request.SetTag(xmldef::runTest);
        for (const auto& attribute : attributes)
            request.SetAttribute(attribute.first, attribute.second);
        return request;
    }
    RecordingHost& host = RecordingHost::Get();
    RecordingComponent* component = nullptr;
};

// The attribute names of an element, in document order.
inline std::vector<std::string> AttributeNames(const XmlObject& element) {
    std::vector<std::string> names;
    for (const XmlObject::Attribute& attribute : element.GetAttributes())
        names.push_back(attribute.first);
    return names;
}

// A button reply choosing the answer value.
inline std::string ReplyWithValue(const std::string& value) {
    return "<reply value=\"" + value + "\"/>";
}
