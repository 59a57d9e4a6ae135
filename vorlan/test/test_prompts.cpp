// Test's prompt operations: the prompt context, the try suffix, the state while waiting, and
// concurrent and super-LED prompts.
#include <climits>
#include <optional>

#include "component/entry_points.h"
#include "component/test_component.h"
#include "device/device.h"
#include "test/prompt.h"
#include "test/run_settings.h"
#include "test/super_led_prompt_table.h"
#include "test/test.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "vex/translate.h"
#include "vex/xmldef.h"

namespace {
constexpr char kButtonType[] = "button";
constexpr char kButtonWidth[] = "500";
constexpr char kButtonHeight[] = "200";
}  // namespace

int Test::PromptUser(const std::string& text, const std::string& button1,
                     const std::string& button2, const std::string& button3,
                     const std::string& button4) {
    std::vector<std::string> options{button1};
    for (const std::string* button : {&button2, &button3, &button4})
        if (!button->empty())
            options.push_back(*button);
    return PromptUser(text, options, kButtonType, kButtonWidth, kButtonHeight);
}

int Test::PromptUser(const std::string& text, std::vector<std::string>& options,
                     const std::string& type, const std::string& width, const std::string& height) {
    return DecimalPrefix(PromptUserText(text, options, type, width, height));
}

std::string Test::PromptUserText(const std::string& text, std::vector<std::string>& options,
                                 const std::string& type, const std::string& width,
                                 const std::string& height) {
    if (!interactive)
        throw VexError("Invalid Prompt: test is not interactive", "");
    const int tryNumber = GetCurrentTry();
    const std::string promptText =
        tryNumber > 1 ? text + strprintf(" (%s #%d)", Translate("try").c_str(), tryNumber) : text;
    // A prompt counts as a use of the devices in its own right: a concurrent prompt may
    // still wait for the operator after its run has ended, and identification must not
    // purge the test it belongs to meanwhile.
    std::optional<DeviceActivity::Use> use;
    if (TestComponent* component = pTestComponent)
        use.emplace(component->GetDeviceActivity(),
                    (device != nullptr ? device->GetName() + " " : std::string()) + name);
    prompt->Set(name, device != nullptr ? device->GetName() : "no device name",
                caption.empty() ? name : caption,
                device != nullptr ? device->GetCaption() : "no device caption", loop, recordNum,
                superLedTest, blankPromptTitle);
    SetStatus(xmldef::waitingForPrompt);
    std::string answer = prompt->PromptUserText(promptText, options, type, width, height);
    SetStatus(xmldef::running);
    return answer;
}

Thread* Test::ConcurrentPromptUser(const std::string& text, std::vector<std::string>& options,
                                   const std::string& type, const std::string& width,
                                   const std::string& height) {
    auto* concurrent = new ConcurrentPrompt(this, text, options, type, width, height);
    concurrentPrompts.push_back(concurrent);
    // A thread that could not be started stays idle and unfinished: the owner sees a prompt
    // that ended without an answer.
    concurrent->start();
    return concurrent;
}

Thread* Test::startSuperLEDPrompt() {
    SuperLEDPrompt table;
    return ConcurrentPromptUser(Translate("Select the device that its LED is blinking"),
                                table.captions, kButtonType, kButtonWidth, kButtonHeight);
}

std::string Test::SuperLEDResponseString(ConcurrentPrompt* concurrent) {
    if (concurrent == nullptr)
        return std::string();
    const int answer = concurrent->GetResult();
    if (answer < 0 || static_cast<size_t>(answer) >= kSuperLedRows)
        return std::string();
    return kSuperLedTable[answer].caption;
}

Prompt* Test::SwitchPrompt(Prompt* replacement) {
    if (replacement == prompt)
        return prompt;
    delete prompt;
    prompt = replacement != nullptr ? replacement : new Prompt;
    return prompt;
}
