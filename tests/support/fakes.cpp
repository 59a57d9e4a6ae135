/*
 * Gives the tests devices, tests, diagnoses and a component whose behaviour they set beforehand,
 * and records what is sent back through the callback. A ScriptedTest takes one outcome from its
 * script for each try, and a FakeDiagnosis throws or reports the state it was given. EventRecorder
 * keeps the documents in static storage behind a mutex, so they last from one test to the next
 * until Reset is called.
 */
#include "support/fakes.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "device/property.h"
#include "vex/strings.h"

namespace {
ClassRegistrar<FakeDevice> FakeDeviceClassRegistrar;
ClassRegistrar<ScriptedTest> ScriptedTestClassRegistrar;
ClassRegistrar<FakeDiagnosis> FakeDiagnosisClassRegistrar;
ClassRegistrar<FakeComponent> FakeComponentClassRegistrar;
}  // namespace

std::atomic<int> ScriptedTest::alive{0};
std::atomic<bool> ScriptedTest::waiting{false};
std::string EventRecorder::reply;
std::mutex EventRecorder::mutex;
std::vector<std::string> EventRecorder::documents;

void FakeDevice::AddPropertyForTest(const std::string& name, const std::string& value) {
    AddProperty(new Property(name, name + " caption", value));
}

// A copy takes the script, not the hooks: they capture the original's surroundings.
ScriptedTest::ScriptedTest(const ScriptedTest& other)
    : Test(other), outcomes(other.outcomes), locks(other.locks) {
    ++alive;
}

// Reading and writing go through the same steps, so the order here is the layout in the file: the
// base class, the count, then the outcomes. The hooks and locks are not stored.
void ScriptedTest::ReadAndWrite(ptstream& s, direction d, unsigned int v) {
    Test::ReadAndWrite(s, d, v);
    constexpr int kMaxOutcomes = 64;  // a damaged file must not make a huge script
    int count = static_cast<int>(outcomes.size());
    Transfer(s, d, count);
    // When reading, count now holds the stored number. The script is filled with that many
    // placeholders, which the loop below overwrites; a count of -5 gives none and 1000 gives 64.
    if (d == 0)  // reading
        outcomes.assign(static_cast<size_t>(std::clamp(count, 0, kMaxOutcomes)), Outcome::Pass);
    for (Outcome& outcome : outcomes) {
        // Stored as its number, so reordering the enumerators would change the meaning of files
        // already written.
        int stored = static_cast<int>(outcome);
        Transfer(s, d, stored);
        outcome = static_cast<Outcome>(stored);
    }
}

// The hook runs before the script is read, so it can still change the outcome of the current try.
bool ScriptedTest::DoRun(const XmlObject& command) {
    tryAttributes.push_back(command.GetAttributeValue(xmldef::currentTry));
    if (onTry)
        onTry(*this);
    if (outcomes.empty())
        return true;
    const Outcome next = outcomes.front();
    // The last outcome stays and repeats: a script of Fail and Pass fails the first try and passes
    // every later one.
    if (outcomes.size() > 1)
        outcomes.pop_front();
    switch (next) {
        case Outcome::Pass:
            return true;
        case Outcome::Fail:
            return false;
        case Outcome::WaitForCancel:
            // Tells a test that the wait has begun. Nothing here sets it back, so the next test
            // that relies on it must clear it first.
            waiting.store(true);
            // Ends after about 5 seconds (1000 waits of 5 ms) if no cancel comes, so a missed
            // cancel cannot hang the run.
            for (int i = 0; i < 1000 && !IsCanceled(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return true;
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
    // Reached only by a number that is no enumerator, which a damaged state file could supply.
    return false;
}

void FakeDiagnosis::Diagnose(XmlObject&, XmlObject& result) {
    // Throws before result is touched, so a diagnosis that throws leaves no partial result.
    switch (throws) {
        case Throws::Nothing:
            break;
        case Throws::VexErr:
            throw VexError("Fan stopped", "fan 2");
        case Throws::Text:
            throw "boom";
        case Throws::String:
            throw std::string("bang");
        case Throws::StdException:
            throw std::runtime_error("crash");
        case Throws::Other:
            throw 42;
    }
    if (!state.empty())
        result.SetAttribute(xmldef::currentState, state);
    AddInfo(result, "checked " + name);
}

std::string FakeComponent::Catalog() {
    XmlObject result;
    result.SetTag(xmldef::catResult);
    return result.GetXmlString();
}

std::string FakeComponent::ID() {
    XmlObject result;
    result.SetTag(xmldef::idResult);
    QueryAll(result, devices);
    return result.GetXmlString();
}

char* EventRecorder::Callback(const char* document) {
    std::lock_guard<std::mutex> lock(mutex);
    documents.push_back(document);
    // Only a document that starts with the prompt tag is answered. The caller gets a copy, because
    // reply may be cleared once the lock is released.
    if (!reply.empty() && std::string(document).find("<diagPrompt") == 0)
        return stringdup(reply);
    return nullptr;
}

void EventRecorder::Reset() {
    std::lock_guard<std::mutex> lock(mutex);
    documents.clear();
    // The reply is cleared too, so a test must set its own after calling Reset.
    reply.clear();
}

std::vector<std::string> EventRecorder::Documents() {
    std::lock_guard<std::mutex> lock(mutex);
    // The copy is made under the lock, so callers can go through it while further documents
    // arrive.
    return documents;
}

std::vector<std::string> EventRecorder::EventLines() {
    std::vector<std::string> lines;
    for (const XmlObject& event : WithTag(xmldef::diagEvent))
        lines.push_back(event.GetAttributeValue(xmldef::caption) + "|" +
                        event.GetAttributeValue(xmldef::description));
    return lines;
}

std::vector<XmlObject> EventRecorder::WithTag(const std::string& tag) {
    std::vector<XmlObject> found;
    // Goes through Documents, which takes the lock itself. Holding the mutex here as well would
    // deadlock, since std::mutex is not recursive.
    for (const std::string& document : Documents()) {
        XmlObject element(document);
        if (element.GetTag() == tag)
            found.push_back(element);
    }
    return found;
}
