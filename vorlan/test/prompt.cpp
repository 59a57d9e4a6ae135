// Prompt: builds the prompt document, logs it, sends it and reads the operator's answer.
#include "test/prompt.h"

#include "vex/errors.h"

#include "component/entry_points.h"
#include "component/test_component.h"
#include "test/super_led_prompt_table.h"
#include "test/test.h"
#include "vex/translate.h"
#include "vex/xml_object.h"
#include "vex/xmldef.h"

// The names and captions start empty, so Set has to run before prompting if the document is to
// identify a test and device.
Prompt::Prompt() : loop(0), recordNum(0), superLed(false), blankTitle(false) {}

Prompt::~Prompt() = default;

// Without a test component the entry is silently dropped.
void Prompt::WriteEventLog(const std::string& caption, const std::string& text) {
    if (pTestComponent != nullptr)
        pTestComponent->WriteEventLog(caption, text);
}

// Two kinds of silence are kept apart: with no test component the result is an empty string, while
// a component that replies with nothing causes a VexError.
std::string Prompt::GetPromptResponse(const std::string& promptXml) {
    if (pTestComponent == nullptr)
        return std::string();
    std::string reply = pTestComponent->SendEventNotification(promptXml);
    // A host that returns nothing has not asked the operator: reading that as the first
    // option would pass a check ("Yes, the LED lit") that nobody made.
    if (reply.empty())
        throw VexError("Prompt was not answered", "The host returned no reply to the prompt.");
    return reply;
}

void Prompt::Set(std::string newTestName, std::string newDeviceName, std::string newTestCaption,
                 std::string newDeviceCaption, int newLoop, int newRecordNum, bool newSuperLed,
                 bool newBlankTitle) {
    testName = std::move(newTestName);
    deviceName = std::move(newDeviceName);
    testCaption = std::move(newTestCaption);
    deviceCaption = std::move(newDeviceCaption);
    loop = newLoop;
    recordNum = newRecordNum;
    superLed = newSuperLed;
    blankTitle = newBlankTitle;
}

// Builds the document from the fields given to Set, logs the prompt, sends it, and returns the
// reply's value attribute, or an empty string when that attribute is absent. The caller's option
// list is copied and not modified, despite the non-const reference.
std::string Prompt::PromptUserText(const std::string& text, std::vector<std::string>& promptOptions,
                                   const std::string& type, const std::string& width,
                                   const std::string& height) {
    options = promptOptions;

    XmlObject element;
    element.SetTag(xmldef::diagPrompt);
    element.SetAttribute(xmldef::test, testName);
    element.SetAttribute(xmldef::device, deviceName);
    element.SetAttribute(xmldef::type, type);
    element.SetAttribute(xmldef::width, width);
    element.SetAttribute(xmldef::height, height);
    element.SetAttribute(xmldef::loop, std::to_string(loop));
    element.SetAttribute(xmldef::recordNum, std::to_string(recordNum));
    if (superLed)
        element.SetAttribute(xmldef::titleCaption, Translate("Super LED Test"));
    if (blankTitle)
        element.SetAttribute(xmldef::titleCaption, "  ");
    element.SetContent(text);

    for (size_t i = 0; i < options.size(); ++i) {
        XmlObject option;
        option.SetTag(xmldef::option);
        option.SetAttribute(xmldef::caption, Translate(options[i]));
        // Hotkeys and pictures are matched by position, so options must be passed in table order.
        // The bound keeps longer lists from reading past the table; extra options get a caption
        // only.
        if (superLed && i < kSuperLedRows) {
            option.SetAttribute(xmldef::hotkey, kSuperLedTable[i].hotkey);
            option.SetAttribute(xmldef::image, kSuperLedTable[i].picture);
        }
        element.AddObject(std::move(option));
    }

    // Captions are preferred for the log, with the plain names as fallback: device "Fan" and test
    // "Spin" without captions give "Fan - Spin;" followed by the text. Logging precedes sending,
    // so a prompt that goes unanswered is still recorded.
    const std::string& device = deviceCaption.empty() ? deviceName : deviceCaption;
    const std::string& test = testCaption.empty() ? testName : testCaption;
    WriteEventLog(Translate("Test Prompts User"), device + " - " + test + ";" + text);

    const std::string reply = GetPromptResponse(element.GetXmlString());
    if (reply.empty())
        return std::string();
    return XmlObject(reply).GetAttributeValue(xmldef::value, "");
}

// Captures the creating thread's current CallbackGate for run to use later. The test is held as a
// bare pointer, so it must outlive the thread.
ConcurrentPrompt::ConcurrentPrompt(Test* test, const std::string& text,
                                   const std::vector<std::string>& options, const std::string& type,
                                   const std::string& width, const std::string& height)
    : result(kNoAnswer),
      gate(CallbackGate::Current()),
      test(test),
      text(text),
      options(options),
      type(type),
      width(width),
      height(height) {
    // The owner must be able to wait for the thread before it frees this object.
    SetJoinable(true);
}

// Waits for run to finish, because it still uses the members that are destroyed after this body.
// Destruction can therefore block until the prompt is answered.
ConcurrentPrompt::~ConcurrentPrompt() {
    join();
}

int ConcurrentPrompt::run() {
    // The lease ends with the prompt, also when it fails: a replacement waits for it.
    struct LeaseEnd {
        LifetimeGate::Lease& lease;
        ~LeaseEnd() { lease.Release(); }
    } leaseEnd{lease};
    LifetimeGate::Lease::Wearer wearer(lease);
    CallbackGate scope(gate);
    result.store(test->PromptUser(text, options, type, width, height));
    return 0;
}

SuperLEDPrompt::SuperLEDPrompt() {
    getItems();
}

// Fills three parallel lists in table order, so one index names the same row in each. A second
// call would append every row again.
void SuperLEDPrompt::getItems() {
    for (const SuperLedRow& row : kSuperLedTable) {
        captions.push_back(row.caption);
        pictures.push_back(row.picture);
        hotkeys.push_back(row.hotkey);
    }
}
