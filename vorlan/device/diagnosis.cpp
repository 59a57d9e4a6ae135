// Diagnosis: the frame of one check (result element, every error caught, time stamped) and
// the helpers a check uses to fill its result.
#include "device/diagnosis.h"

#include "component/entry_points.h"
#include "component/test_component.h"
#include "device/device.h"
#include "persist/stream_ops.h"
#include "util/caught_error.h"
#include "vex/errors.h"
#include "vex/timing.h"
#include "vex/translate.h"
#include "vex/xmldef.h"

namespace {

// Reads the global pointer once, so the null test and the call use the same component. Without a
// live component the name is empty.
std::string LiveComponentName() {
    TestComponent* component = pTestComponent;
    return component != nullptr ? component->GetComponentName() : std::string();
}

}  // namespace

Diagnosis::Diagnosis() : device(nullptr), errorAdded(false) {}

Diagnosis::Diagnosis(const std::string& name, Device* device)
    : name(name), device(device), errorAdded(false) {}

// Copies errorAdded as well, so a copy of a check that has already reported an error also answers
// true from ErrorAdded.
Diagnosis::Diagnosis(const Diagnosis& other)
    : Persistent(other),
      name(other.name),
      device(other.device),
      caption(other.caption),
      description(other.description),
      errorAdded(other.errorAdded) {}

Diagnosis::~Diagnosis() = default;

// The same calls serve both directions, so their order is the stored layout and reordering them
// would make existing streams unreadable. The version is not consulted, and errorAdded is left out
// because it describes a run and not the definition of the check.
void Diagnosis::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Transfer(stream, dir, name);
    TransferShared(stream, dir, device);
    Transfer(stream, dir, caption);
    Transfer(stream, dir, description);
}

XmlObject Diagnosis::Run(XmlObject& command) {
    TickTimer timer;
    timer.Start();
    XmlObject result;
    result.SetTag("diagnosisResult");

    const std::string componentName = pTestComponent != nullptr
                                          ? LiveComponentName()
                                          : command.GetAttributeValue(xmldef::component, "");
    const std::string deviceName =
        device != nullptr ? device->GetName() : command.GetAttributeValue(xmldef::device, "");
    result.SetAttribute(xmldef::component, componentName);
    result.SetAttribute(xmldef::device, deviceName);
    result.SetAttribute(xmldef::diagnosis, name);

    // Where the check failed, for errors that do not explain themselves.
    const std::string where = (device != nullptr ? deviceName + ", " : std::string()) + name;
    auto fail = [&result](const VexError& error) {
        result.AddObject(XmlObject(error.GetXml()));
        result.SetAttribute(xmldef::currentState, xmldef::failed);
    };
    auto internalError = [&](const std::string& detail) {
        VexError error("Velmor Diagnostics internal error", detail);
        error.CrossReference("frontEnd", "frontEnd");
        fail(error);
    };

    try {
        if (device == nullptr)
            throw VexError(VORLAN_ERROR_DEVICE_NOT_FOUND, "");
        Diagnose(command, result);
    } catch (...) {
        const caught::Failure failure = caught::Current();
        if (VexError* error = failure.Error()) {
            if (device != nullptr)
                error->CrossReference(device->GetClassName(), name);
            else
                error->CrossReference("frontEnd", "frontEnd");
            fail(*error);
        } else if (failure.kind == caught::Kind::Foreign) {
            internalError(where + ", " + failure.reason);
        } else {
            internalError(where);
        }
    }

    result.SetAttribute(xmldef::testTime, GetElapsedTimeString(timer.GetElapsedSeconds()));
    return result;
}

// A null about means the check's own device. If that is null too, the device attribute is written
// empty rather than left out.
void Diagnosis::AddInfo(XmlObject& element, const std::string& infoCaption, Device* about) {
    Device* target = about != nullptr ? about : device;
    XmlObject info;
    info.SetTag(xmldef::info);
    info.SetAttribute(xmldef::component, LiveComponentName());
    info.SetAttribute(xmldef::device, target != nullptr ? target->GetName() : std::string());
    info.SetAttribute(xmldef::caption, infoCaption);
    element.AddObject(std::move(info));
}

// Adds an error without ending the check, unlike throwing from Diagnose. The cross reference pairs
// the class of the target device with this check's name, even when about names another device.
void Diagnosis::AddError(XmlObject& element, const std::string& message, const std::string& detail,
                         Device* about) {
    Device* target = about != nullptr ? about : device;
    VexError error(message, Translate(detail));
    if (target != nullptr)
        error.CrossReference(target->GetClassName(), name);
    else
        error.CrossReference("frontEnd", "frontEnd");
    element.AddObject(XmlObject(error.GetXml()));
    // Nothing in this class sets the flag back to false, so it stays true across later runs of the
    // same object.
    errorAdded = true;
}

void Diagnosis::AddWarning(XmlObject& element, const std::string& message,
                           const std::string& detail) {
    element.AddObject(XmlObject(VexWarning(Translate(message), Translate(detail)).GetXml()));
}

void Diagnosis::AddFormattedTextFile(XmlObject& element, const std::string& fileName) {
    XmlObject file;
    file.SetTag(xmldef::formattedTextFile);
    file.SetAttribute(xmldef::filename, fileName);
    element.AddObject(std::move(file));
}

// The action to perform is expressed as an empty child element whose tag is actionTag: "reset"
// gives a deviceAction element holding one empty reset element.
void Diagnosis::AddAction(XmlObject& element, const std::string& actionTag,
                          const std::string& actionCaption, Device* about, Device* subDevice) {
    Device* target = about != nullptr ? about : device;
    XmlObject action;
    action.SetTag(xmldef::deviceAction);
    action.SetAttribute(xmldef::caption, actionCaption);
    action.SetAttribute(xmldef::component, LiveComponentName());
    action.SetAttribute(xmldef::device, target != nullptr ? target->GetName() : std::string());
    // Unlike device, this attribute is absent when there is no sub-device, so readers must test
    // for its presence.
    if (subDevice != nullptr)
        action.SetAttribute(xmldef::subDevice, subDevice->GetName());
    XmlObject tagOnly;
    tagOnly.SetTag(actionTag);
    action.AddObject(std::move(tagOnly));
    element.AddObject(std::move(action));
}
