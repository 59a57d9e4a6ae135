// TestComponent: command dispatch by tag, the component's run/cancel/diagnosis answers and
// the single road of events to the host's callback.
#include "component/test_component.h"

#include <memory>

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

constexpr const char kDiagVersion[] = "<diagVersion>8.2.0.3058A</diagVersion>";

// Clears the catalogue flag however the catalogue answer ends.
class CatalogScope {
  public:
    explicit CatalogScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~CatalogScope() { flag_ = false; }
    CatalogScope(const CatalogScope&) = delete;
    CatalogScope& operator=(const CatalogScope&) = delete;

  private:
    bool& flag_;
};

// The error element of an error, as a child to add to an answer.
XmlObject ErrorElement(const VexWarning& error) {
    return XmlObject(error.GetXml());
}

}  // namespace

TestComponent::TestComponent() : catalogInProcess(false), eventCallback(nullptr) {}

TestComponent::TestComponent(const TestComponent& other)
    : Persistent(other),
      catalogInProcess(other.catalogInProcess),
      eventCallback(other.eventCallback),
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

    try {
        if (is(xmldef::catalog)) {
            CatalogScope scope(catalogInProcess);
            WriteEventLog(Translate("Building Catalog"), "");
            return Catalog();
        }
        if (is(xmldef::id)) {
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
    } catch (const VexError& error) {
        XmlObject element(error.GetXml());
        const std::string code = element.GetAttributeValue(xmldef::errorCode, "");
        const std::string key = element.GetAttributeValue(xmldef::key, "");
        try {
            WriteEventLog(Translate("Error"), code + " - " + key + ";" + element.GetContent());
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
    try {
        Device* device = FindDevice(deviceName);
        if (device == nullptr) {
            VexError error("Device not found", deviceName);
            error.CrossReference("frontEnd", "frontEnd");
            throw error;
        }
        return device->RunTest(command);
    } catch (const VexError& error) {
        XmlObject result;
        result.SetTag(xmldef::testResult);
        result.SetAttribute(xmldef::device, deviceName);
        result.SetAttribute(xmldef::test, testName);
        result.SetAttribute(xmldef::component, componentAttr);
        result.SetAttribute(xmldef::currentState, xmldef::failed);
        result.AddObject(ErrorElement(error));
        return result.GetXmlString();
    }
}

std::string TestComponent::RunDiagnosis(XmlObject& command) {
    const std::string deviceName = command.GetAttributeValue(xmldef::device, "");
    const std::string componentAttr = command.GetAttributeValue(xmldef::component, "");
    try {
        Device* device = FindDevice(deviceName);
        if (device == nullptr) {
            VexError error("Device not found", deviceName);
            error.CrossReference("frontEnd", "frontEnd");
            throw error;
        }
        return device->RunDiagnosis(command);
    } catch (const VexError& error) {
        XmlObject result;
        result.SetTag("diagOutput");
        result.SetAttribute(xmldef::type, "diagnosisResult");
        result.SetAttribute(xmldef::component, componentAttr);
        result.SetAttribute(xmldef::device, deviceName);
        result.SetAttribute(xmldef::currentState, xmldef::failed);
        result.AddObject(ErrorElement(error));
        return result.GetXmlString();
    }
}

std::string TestComponent::CancelTest(const XmlObject& command) {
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
        reply.AddObject(ErrorElement(VexError("Device not found", deviceName)));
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
    Device* device = FindDevice(command.GetAttributeValue(xmldef::device, ""));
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
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    if (eventCallback == nullptr)
        throw VexError("Event callback not registered!", "");
    // The reply is the component's from here on and was allocated with array new.
    std::unique_ptr<char[]> reply(eventCallback(xmltext::WellFormedDocument(text).c_str()));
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

void TestComponent::SetCallback(EventCallback callback) {
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    eventCallback = callback;
}
