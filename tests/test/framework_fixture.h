// A live component for the test framework's tests (with the fakes of tests/support) whose
// host callback records every document and answers prompts from a script (optionally
// holding the reply until released).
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
#include "support/fakes.h"
#include "test/test.h"
#include "vex/errors.h"
#include "vex/xml_object.h"
#include "vex/xmldef.h"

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
