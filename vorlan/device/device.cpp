// Device: naming, the lists it owns, identification, and running its tests and diagnoses.
#include "device/device.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "component/entry_points.h"
#include "component/test_component.h"
#include "device/diagnosis.h"
#include "device/property.h"
#include "persist/stream_ops.h"
#include "test/test.h"
#include "util/text_marker.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "vex/timing.h"
#include "vex/trace.h"
#include "vex/translate.h"
#include "vex/xmldef.h"

namespace {

// The states a finished test run reports (the host's words, which the "Test <state>" event
// translates); listed so that the catalogue carries them.
[[maybe_unused]] constexpr const char* kFinalStates[] = {N_("passed"), N_("failed"), N_("canceled"),
                                                         N_("blocked")};

// rack12 gives rack; a name of digits only, or without a trailing digit, stays whole.
std::string WithoutTrailingNumber(const std::string& name) {
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])))
        --end;
    // Digits alone would strip to an empty base, so they are kept: for a request of 7, UniqueName
    // goes on to try 70, 71 and so on.
    return end == 0 ? name : name.substr(0, end);
}

// The requested number is dropped and the count starts at 0: with only rack0 taken, both rack and
// rack12 give rack1. Nothing is reserved here, so a device must join the component before the next
// one is named.
std::string UniqueName(const std::string& requested) {
    const std::string base = WithoutTrailingNumber(requested);
    TestComponent* component = pTestComponent;
    // Catalogue entries describe device kinds, not instances: they carry no number.
    if (component == nullptr || component->CatalogInProcess())
        return base;
    for (unsigned long n = 0;; ++n) {
        std::string candidate = base + std::to_string(n);
        if (component->FindDevice(candidate) == nullptr)
            return candidate;
    }
}

std::string LabelOf(const std::string& caption, const std::string& name) {
    return caption.empty() ? name : caption;
}

// Calls the device's Uninitialize when a bracketed operation leaves early by an error,
// so what Initialize acquired is released on every path.
class InitializedScope {
  public:
    // If Initialize throws, this object was never built and its destructor does not run, so
    // Uninitialize is not called; an override of Initialize has to undo its own partial work.
    explicit InitializedScope(Device& device) : device_(&device) { device.Initialize(); }
    ~InitializedScope() {
        if (device_ == nullptr)
            return;
        try {
            device_->Uninitialize();
        } catch (...) {
            // The error that ended the operation is the one reported.
        }
    }
    // The way out for an operation that succeeded: here, unlike in the destructor, an error from
    // Uninitialize reaches the caller. The pointer is cleared first so that the destructor does
    // not repeat the call when it throws. Call this once at most, since a second call would go
    // through a null pointer.
    void Finish() {
        Device* device = device_;
        device_ = nullptr;
        device->Uninitialize();
    }
    InitializedScope(const InitializedScope&) = delete;
    InitializedScope& operator=(const InitializedScope&) = delete;

  private:
    Device* device_;
};

}  // namespace

Device::Device() : busy(false) {}

// The name is copied unchanged, so original and copy cannot both sit in one DeviceSet. Properties
// are left out, as they are in ReadAndWrite, and the copy starts with none.
Device::Device(const Device& other)
    : Persistent(other),
      name(other.name),
      busy(other.busy),
      caption(other.caption),
      description(other.description),
      interfaces(other.interfaces) {
    // The copies belong to this device, not to the one copied: a test or diagnosis that kept
    // pointing at the original would dangle once the original is gone.
    for (Test* test : other.tests) {
        tests.push_back(static_cast<Test*>(test->CreateCopy()));
        tests.back()->SetDevice(this);
    }
    for (Diagnosis* diagnosis : other.diagnoses) {
        diagnoses.push_back(static_cast<Diagnosis*>(diagnosis->CreateCopy()));
        diagnoses.back()->SetDevice(this);
    }
}

Device::Device(const std::string& requestedName, bool uniquify)
    : name(requestedName), busy(false), caption("Device"), description("Device") {
    if (!uniquify)
        return;
    name = UniqueName(requestedName);
    if (name != requestedName)
        dbgprintf("Device name changed from %s to %s\n", requestedName.c_str(), name.c_str());
}

Device::~Device() {
    FreeList(tests);
    FreeList(diagnoses);
    FreeList(properties);
}

// The order of the transfers is the stream's layout for both directions, and version is not
// consulted, so moving, adding or removing a line changes how existing streams are read.
void Device::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Transfer(stream, dir, name);
    Transfer(stream, dir, busy);
    Transfer(stream, dir, caption);
    Transfer(stream, dir, description);
    TransferOwnedList(stream, dir, tests);
    TransferValueList<Interface>(stream, dir, interfaces);
    TransferOwnedList(stream, dir, diagnoses);
}

std::string Device::GetClassName() const {
    return xmldef::device;
}

// The component's DeviceSet sorts by this through deref_compare, so the name must not change while
// the device is in the set, or lookups could miss it.
bool Device::operator<(const Device& other) const {
    return strnumcmp(name, other.name) < 0;
}

// The device takes ownership. A test with the same name is deleted and the new one goes to the end
// of the list, so pointers to the old test, such as one from FindTest, are dead afterwards.
void Device::AddTest(Test* test) {
    // The list owns its entries; holding one twice would delete it twice.
    if (test == nullptr || std::find(tests.begin(), tests.end(), test) != tests.end())
        return;
    const std::string testName = test->GetName();
    auto namesake = std::find_if(tests.begin(), tests.end(),
                                 [&](Test* existing) { return existing->GetName() == testName; });
    if (namesake != tests.end()) {
        delete *namesake;
        tests.erase(namesake);
    }
    test->DeclareParameters();
    tests.push_back(test);
}

void Device::AddTestAndId(Test* test, XmlObject& element) {
    if (test == nullptr)
        return;
    AddTest(test);
    element.AddObject(XmlObject(test->GetXmlString()));
}

Test* Device::FindTest(const std::string& testName) {
    for (Test* test : tests)
        if (test->GetName() == testName)
            return test;
    return nullptr;
}

// Ownership and replacement work as in AddTest. RunDiagnosis follows the list order, so a
// replacement moves to the end of the run.
void Device::AddDiagnosis(Diagnosis* diagnosis) {
    if (diagnosis == nullptr ||
        std::find(diagnoses.begin(), diagnoses.end(), diagnosis) != diagnoses.end())
        return;
    const std::string diagnosisName = diagnosis->GetName();
    auto namesake = std::find_if(diagnoses.begin(), diagnoses.end(), [&](Diagnosis* existing) {
        return existing->GetName() == diagnosisName;
    });
    if (namesake != diagnoses.end()) {
        delete *namesake;
        diagnoses.erase(namesake);
    }
    diagnoses.push_back(diagnosis);
}

Diagnosis* Device::FindDiagnosis(const std::string& diagnosisName) {
    for (Diagnosis* diagnosis : diagnoses)
        if (diagnosis->GetName() == diagnosisName)
            return diagnosis;
    return nullptr;
}

void Device::AddInterface(const std::string& interfaceName, const std::string& interfaceCaption,
                          const std::string& interfaceDescription, int role) {
    interfaces.push_back(Interface(interfaceName, interfaceCaption, interfaceDescription, role));
}

// Null and a pointer already held are ignored; two different properties of one name, unlike two
// tests, are both kept and reported.
void Device::AddProperty(Property* property) {
    if (property == nullptr ||
        std::find(properties.begin(), properties.end(), property) != properties.end())
        return;
    properties.push_back(property);
}

void Device::AddPropertyListToXml(XmlObject& element) {
    for (Property* property : properties)
        element.AddProperty(property->GetName(), property->GetCaption(), property->GetValue(), 0);
}

void Device::AddInterfaceListToXml(XmlObject& element) {
    for (const Interface& link : interfaces) {
        XmlObject child;
        child.SetTag(xmldef::interface_x);
        child.SetAttribute(xmldef::name, link.GetName());
        child.SetAttribute(xmldef::caption, link.GetCaption());
        child.SetAttribute(xmldef::description, link.GetDescription());
        switch (link.GetRole()) {
            case Parent:
                child.SetAttribute(xmldef::role, xmldef::parent);
                break;
            case Child:
                child.SetAttribute(xmldef::role, xmldef::child);
                break;
            case Sibling:
                child.SetAttribute(xmldef::role, xmldef::sibling);
                break;
            default:
                break;  // an unknown role is reported without one
        }
        element.AddObject(std::move(child));
    }
}

// A VexError from Initialize, DoID or the event becomes a child of the element, and what was added
// before it stays. Other exceptions pass to the caller.
std::string Device::ID(bool catalogOnly) {
    XmlObject element;
    element.SetTag(xmldef::device);
    element.SetAttribute(xmldef::name, name);
    element.SetAttribute(xmldef::class_x, GetClassName());
    element.SetAttribute(xmldef::caption, caption);
    element.SetAttribute(xmldef::description, description);
    try {
        // Held by pointer because a catalogue entry is built without Initialize. Declared inside
        // the try, it calls Uninitialize before the handler below runs.
        std::unique_ptr<InitializedScope> scope;
        if (!catalogOnly)
            scope = std::make_unique<InitializedScope>(*this);
        // DoID comes first because it may add properties, interfaces and diagnoses, which the
        // lines below then write or count.
        DoID(element, catalogOnly);
        AddPropertyListToXml(element);
        AddInterfaceListToXml(element);

        std::string label = LabelOf(caption, name);
        // The description is added only when the label lacks it: caption Disk with description
        // Fast disk gives "Disk - Fast disk", while the default Device for both stays "Device".
        if (!description.empty() && label.find(description) == std::string::npos)
            label += " - " + description;
        element.SetAttribute(xmldef::diagnosable, diagnoses.empty() ? "0" : "1");
        WriteEventLog(Translate("Device Discovered"), label);
        if (scope)
            scope->Finish();
    } catch (VexError& error) {
        // A device that cannot describe itself fully is still reported, with the reason.
        error.CrossReference(GetClassName(), "ID");
        element.AddObject(XmlObject(error.GetXml()));
    }
    return element.GetXmlString();
}

std::string Device::RunTest(XmlObject& command) {
    const std::string testName = command.GetAttributeValue(xmldef::test, "");
    Test* test = FindTest(testName);
    if (test == nullptr) {
        VexError error(VORLAN_ERROR_TEST_NOT_FOUND, testName);
        error.CrossReference("frontEnd", "frontEnd");
        throw error;
    }
    // Claimed before any event: an event may wait for a callback that a prompt of the
    // running test holds, and the second request must be answered at once.
    const Test::RunClaim claim(*test);
    if (!claim.Owned())
        return test->AlreadyRunningResult(command);
    const std::string line = LabelOf(caption, name) + " - " + LabelOf(test->GetCaption(), testName);
    WriteEventLog(Translate("Test Started"), line);

    InitializedScope scope(*this);
    std::string result = test->Run(command, claim);
    scope.Finish();

    XmlObject parsed(result);
    const std::string state = parsed.GetAttributeValue(xmldef::currentState, "");
    WriteEventLog(Translate("Test") + " " + Translate(state), line + ";" + parsed.GetContent());
    return result;
}

void Device::CancelTest(const XmlObject& command) {
    const std::string testName = command.GetAttributeValue(xmldef::test, "");
    Test* test = FindTest(testName);
    if (test == nullptr)
        throw VexError(VORLAN_ERROR_TEST_NOT_FOUND, testName);
    test->Cancel();
}

// Runs the diagnoses one after another in list order and goes on after one that does not pass. An
// exception from one ends the loop and discards the outcomes gathered so far.
std::string Device::RunDiagnosis(XmlObject& command) {
    const std::string deviceLabel = LabelOf(caption, name);
    XmlObject result;
    result.SetTag("diagnosisResult");
    result.SetAttribute(xmldef::device, name);
    // The translated text is the format string, so each translation must keep exactly one %s for
    // the label.
    result.SetAttribute(xmldef::caption, strprintf(Translate("Device Diagnosis for %s").c_str(),
                                                   deviceLabel.c_str()));
    TickTimer timer;
    timer.Start();

    bool allPassed = true;
    bool anyUnavailable = false;
    const size_t count = diagnoses.size();
    size_t index = 0;
    for (Diagnosis* diagnosis : diagnoses) {
        const std::string line =
            deviceLabel + " - " + LabelOf(diagnosis->GetCaption(), diagnosis->GetName());
        WriteEventLog(Translate("Diagnosis Started"), line);
        XmlObject outcome = diagnosis->Run(command);
        const std::string state = outcome.GetAttributeValue(xmldef::currentState, "");
        // An absent state reads as empty and so counts as not passed.
        if (state != xmldef::passed)
            allPassed = false;
        if (state == xmldef::unavailable)
            anyUnavailable = true;
        for (auto child = outcome.BeginObjects(); child != outcome.EndObjects(); ++child)
            result.AddObject(*child);
        WriteEventLog(Translate("Diagnosis Finished"), line);

        if (TestComponent* component = pTestComponent) {
            XmlObject progress;
            progress.SetTag(xmldef::diagUpdate);
            progress.SetAttribute(xmldef::device, name);
            // The division is in whole numbers, after the multiplication: three diagnoses report
            // 33, 66 and 100. The count cannot be zero inside the loop.
            progress.SetAttribute(xmldef::percentComplete, (index * 100 + 100) / count, 10);
            component->SendEventNotification(progress.GetXmlString());
        }
        ++index;
    }

    // Unavailable outranks failed: passed, failed and unavailable together give unavailable. A
    // device without diagnoses passes.
    const char* state = anyUnavailable ? xmldef::unavailable
                        : allPassed    ? xmldef::passed
                                       : xmldef::failed;
    result.SetAttribute(xmldef::currentState, state);
    result.SetAttribute(xmldef::testTime, GetElapsedTimeString(timer.GetElapsedSeconds()));
    return result.GetXmlString();
}

// Without a component the event is dropped. With one but no callback, the component throws, which
// ends RunTest or RunDiagnosis early.
void Device::WriteEventLog(const std::string& eventCaption, const std::string& eventDescription) {
    if (TestComponent* component = pTestComponent)
        component->WriteEventLog(eventCaption, eventDescription);
}
