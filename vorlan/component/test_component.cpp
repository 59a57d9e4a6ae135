// TestComponent: command dispatch by tag, the component's run/cancel/diagnosis answers and
// the single road of events to the host's callback.
#include "component/test_component.h"

#include <initializer_list>
#include <memory>
#include <utility>

#include "component/entry_points.h"
#include "device/device.h"
#include "device/search_device.h"
#include "persist/stream_ops.h"
#include "test/test.h"
#include "util/xml_text.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "vex/trace.h"
#include "vex/translate.h"
#include "vex/xmldef.h"

namespace {

constexpr const char kDiagVersion[] = "<diagVersion>" VORLAN_DIAG_VERSION "</diagVersion>";

// The calling thread's catalogue mark (see CatalogInProcess).
thread_local bool catalogInProcess = false;

// The calling thread's innermost CallbackGate scope, null outside any. A plain pointer: a
// thread-local with a destructor would keep the library loaded until every thread that ever
// sent a command has ended.
thread_local const CallbackGate* currentGate = nullptr;

// Marks the thread as answering a catalogue however the answer ends.
class CatalogScope {
  public:
    CatalogScope() : previous(catalogInProcess) { catalogInProcess = true; }
    ~CatalogScope() { catalogInProcess = previous; }
    CatalogScope(const CatalogScope&) = delete;
    CatalogScope& operator=(const CatalogScope&) = delete;

  private:
    bool previous;
};

// The error element of an error, as a child to add to an answer.
XmlObject ErrorElement(const VexWarning& error) {
    return XmlObject(error.GetXml());
}

// A run or diagnosis answered without a device: its command's names, the state and the
// error that explains it.
std::string AnswerWithError(const char* tag, const char* state,
                            std::initializer_list<std::pair<const char*, std::string>> names,
                            const VexWarning& error) {
    XmlObject result;
    result.SetTag(tag);
    for (const auto& name : names)
        result.SetAttribute(name.first, name.second);
    result.SetAttribute(xmldef::currentState, state);
    result.AddObject(ErrorElement(error));
    return result.GetXmlString();
}

}  // namespace

CallbackGate::Lock CallbackGate::Current() {
    return currentGate != nullptr ? currentGate->gate : Lock();
}

CallbackGate::Lock CallbackGate::ForCommand() {
    Lock current = Current();
    return current ? current : std::make_shared<std::recursive_mutex>();
}

CallbackGate::CallbackGate(Lock gate) : gate(std::move(gate)), previous(currentGate) {
    currentGate = this;
}

CallbackGate::~CallbackGate() {
    currentGate = previous;
}

TestComponent::TestComponent() : eventCallback(nullptr) {}

TestComponent::TestComponent(const TestComponent& other)
    : Persistent(other),
      eventCallback(other.eventCallback.load()),
      componentName(other.componentName) {
    for (Device* device : other.devices) {
        auto* copy = static_cast<Device*>(device->CreateCopy());
        if (!devices.insert(copy).second)
            delete copy;
    }
}

TestComponent::~TestComponent() {
    PurgeDevices();
    eventCallback = nullptr;
}

void TestComponent::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    TransferOwnedSet(stream, dir, devices);
    Transfer(stream, dir, componentName);
}

std::string TestComponent::ExecuteXMLCommand(const std::string& commandText) {
    // A command that is not well-formed is not answered here; the entry point turns the
    // parse error into an error document.
    XmlObject command(commandText);
    const std::string componentAttr = command.GetAttributeValue(xmldef::component, "");
    const std::string& tag = command.GetTag();
    auto is = [&tag](const char* name) { return compare_nocase(tag, name, 0x7FFFFFF5) == 0; };
    // Held to the end, past the "Error" event of a failure.
    CallbackGate gate(CallbackGate::ForCommand());

    try {
        if (is(xmldef::catalog)) {
            CatalogScope scope;
            WriteEventLog(Translate("Building Catalog"), "");
            return Catalog();
        }
        if (is(xmldef::id)) {
            // Refused at once, before any event, while devices are in use.
            DeviceActivity::Replacement replacement(activity);
            WriteEventLog(Translate("Device Discovery Started"), "");
            return ID();
        }
        if (is(xmldef::runTest)) {
            std::string result = RunTest(command);
            if (result.find("failed") != std::string::npos) {
                std::string name = componentAttr;
                CreateTestComponentFailureLogFile(name);
            }
            return result;
        }
        if (is(xmldef::cancelTest))
            return CancelTest(command);
        if (is("runDiagnosis"))
            return RunDiagnosis(command);
        if (is("deviceAction")) {
            DeviceAction(command);
            return "";
        }
        if (is("getDiagVersion"))
            return kDiagVersion;
        if (is("diagRunBegin") || is("diagRunEnd")) {
            const XmlObject* diagRun = command.FindFirstMatch("diagRun", "");
            if (diagRun != nullptr) {
                if (is("diagRunBegin"))
                    DiagRunBegin(*diagRun);
                else
                    DiagRunEnd(*diagRun);
            }
            return "";
        }
        throw VexError("Invalid Command", tag);
    } catch (const BusyError& busy) {
        return busy.GetXml();
    } catch (const VexError& error) {
        XmlObject element(error.GetXml());
        try {
            WriteErrorEvent(element);
        } catch (const VexError& eventError) {
            // Without a callback the event cannot go anywhere; the host still gets the
            // answer that explains the original failure.
            dbgprintf("Error event not sent (%s): %s\n", eventError.what().c_str(),
                      error.what().c_str());
        }
        std::string name = componentAttr;
        CreateTestComponentFailureLogFile(name);
        return element.GetXmlString();
    }
}

std::string TestComponent::RunTest(XmlObject& command) {
    const std::string deviceName = command.GetAttributeValue(xmldef::device, "");
    const std::string testName = command.GetAttributeValue(xmldef::test, "");
    const std::string componentAttr = command.GetAttributeValue(xmldef::component, "");
    auto answer = [&](const char* state, const VexWarning& error) {
        return AnswerWithError(xmldef::testResult, state,
                               {{xmldef::device, deviceName},
                                {xmldef::test, testName},
                                {xmldef::component, componentAttr}},
                               error);
    };
    try {
        DeviceActivity::Use use(activity, deviceName + " " + testName);
        Device* device = FindDevice(deviceName);
        if (device == nullptr) {
            VexError error(VORLAN_ERROR_DEVICE_NOT_FOUND, deviceName);
            error.CrossReference("frontEnd", "frontEnd");
            throw error;
        }
        return device->RunTest(command);
    } catch (const BusyError& busy) {
        // The test did not run, so it did not fail.
        return answer(xmldef::blocked, busy);
    } catch (const VexError& error) {
        return answer(xmldef::failed, error);
    }
}

std::string TestComponent::RunDiagnosis(XmlObject& command) {
    const std::string deviceName = command.GetAttributeValue(xmldef::device, "");
    const std::string componentAttr = command.GetAttributeValue(xmldef::component, "");
    auto answer = [&](const char* state, const VexWarning& error) {
        return AnswerWithError("diagOutput", state,
                               {{xmldef::type, "diagnosisResult"},
                                {xmldef::component, componentAttr},
                                {xmldef::device, deviceName}},
                               error);
    };
    try {
        DeviceActivity::Use use(activity, deviceName + " runDiagnosis");
        Device* device = FindDevice(deviceName);
        if (device == nullptr) {
            VexError error(VORLAN_ERROR_DEVICE_NOT_FOUND, deviceName);
            error.CrossReference("frontEnd", "frontEnd");
            throw error;
        }
        return device->RunDiagnosis(command);
    } catch (const BusyError& busy) {
        return answer(xmldef::blocked, busy);
    } catch (const VexError& error) {
        return answer(xmldef::failed, error);
    }
}

std::string TestComponent::CancelTest(const XmlObject& command) {
    // Under the activity lock only: a cancel never waits for the run it cancels.
    return activity.WithDevicesHeld([&] { return CancelHeld(command); });
}

std::string TestComponent::CancelHeld(const XmlObject& command) {
    XmlObject reply;
    reply.SetTag(xmldef::diagOutput);
    const std::string deviceName = command.GetAttributeValue(xmldef::device, "");
    const std::string testName = command.GetAttributeValue(xmldef::test, "");
    const std::string componentAttr = command.GetAttributeValue(xmldef::component, "");

    Device* device = FindDevice(deviceName);
    if (device == nullptr) {
        reply.SetAttribute(xmldef::device, deviceName);
        reply.SetAttribute(xmldef::test, testName);
        reply.SetAttribute(xmldef::component, componentAttr);
        reply.SetTag(xmldef::testResult);
        reply.AddObject(ErrorElement(VexError(VORLAN_ERROR_DEVICE_NOT_FOUND, deviceName)));
        return reply.GetXmlString();
    }
    device->CancelTest(command);
    if (Test* test = device->FindTest(testName)) {
        reply.SetAttribute(xmldef::loop, test->GetLoop(), 10);
        reply.SetAttribute(xmldef::recordNum, test->GetRecordNum(), 10);
    }
    reply.SetAttribute(xmldef::type, xmldef::cancelTest);
    reply.SetAttribute(xmldef::status, Translate("Success"));
    return reply.GetXmlString();
}

void TestComponent::DeviceAction(XmlObject& command) {
    const std::string deviceName = command.GetAttributeValue(xmldef::device, "");
    DeviceActivity::Use use(activity, deviceName + " deviceAction");
    Device* device = FindDevice(deviceName);
    if (device != nullptr)
        device->DeviceAction(command);
}

void TestComponent::QueryAll(XmlObject& element, const DeviceSet& set) {
    for (Device* device : set)
        element.AddObject(XmlObject(device->ID(false)));
}

Device* TestComponent::FindDevice(const std::string& name) {
    SearchDevice key(name);
    auto found = devices.find(&key);
    return found == devices.end() ? nullptr : *found;
}

void TestComponent::PurgeDevices() {
    for (Device* device : devices)
        delete device;
    devices.clear();
}

std::string TestComponent::SendEventNotification(const std::string& text) {
    // A gate of the component for calls outside any command, not one per call: a prompt
    // thread started outside any command carries no gate either, and still must not overlap
    // the thread that started it.
    const CallbackGate::Lock gate = CallbackGate::Current();
    std::lock_guard<std::recursive_mutex> lock(gate ? *gate : ungatedCallbackMutex);
    const EventCallback callback = eventCallback.load();
    if (callback == nullptr)
        throw VexError("Event callback not registered!", "");
    // The reply is the component's from here on and was allocated with array new.
    std::unique_ptr<char[]> reply(callback(xmltext::WellFormedDocument(text).c_str()));
    return reply ? std::string(reply.get()) : std::string();
}

void TestComponent::WriteEventLog(const std::string& caption, const std::string& description) {
    XmlObject event;
    event.SetTag(xmldef::diagEvent);
    event.SetAttribute(xmldef::component, componentName);
    event.SetAttribute(xmldef::caption, caption);
    event.SetAttribute(xmldef::description, description);
    SendEventNotification(event.GetXmlString());
}

void TestComponent::WriteErrorEvent(const XmlObject& error) {
    const std::string code = error.GetAttributeValue(xmldef::errorCode, "");
    const std::string key = error.GetAttributeValue(xmldef::key, "");
    WriteEventLog(Translate("Error"), code + " - " + key + ";" + error.GetContent());
}

bool TestComponent::CatalogInProcess() const {
    return catalogInProcess;
}

void TestComponent::SetCallback(EventCallback callback) {
    // No gate: a prompt may hold its command's gate for as long as the operator likes.
    eventCallback = callback;
}
