/*
 * Guides an operator through button presses and judges the LEDs from the answers. SetParameters
 * builds the selection parameter, and DoRun maps its value to one of three prompt sequences. A
 * wrong LED state is reported by an exception with a specific message, a good one by true; false
 * is left for a selection that matches no sequence. The parameter is a heap object owned through a
 * raw pointer, so construction, copying, restoring and SetParameters each have to manage its
 * lifetime.
 */
#include "racktests/led_test.h"

#include "persist/stream_ops.h"
#include "racktests/rack_test_support.h"
#include "racktests/rackxml_tests.h"
#include "util/text_marker.h"
#include "vex/errors.h"
#include "vex/strings.h"
#include "vex/translate.h"

namespace {
ClassRegistrar<LedTest> LedTestClassRegistrar;

// Answer positions (counted from 0 among the buttons shown).
constexpr int kAnswerNo = 1;
// These positions follow the button order "Upper LED", "Lower LED", "Both LEDs" in both Power Zone
// prompts; reordering the buttons there means changing them here.
constexpr int kAnswerLowerLed = 1;
constexpr int kAnswerBothLeds = 2;

// Marked here and translated at each use, so both sequences ask the identical question.
constexpr const char* kWhichLed = N_("Which Power Zone LED is ON?");
}  // namespace

// Gives the object a parameter to hold straight away, without options and without adding it to the
// parameter list.
LedTest::LedTest() : ledSelection(new EnumerationParameter) {}

LedTest::LedTest(Device* device) : Test(rackxml::RackLEDTest, device), ledSelection(nullptr) {
    caption = Translate("Led Test");
    description = Translate("Test verifies that LEDs are working properly");
    SetCatalogFlags(RackTestFlags(/*interactive=*/true, /*requiresEquipment=*/true));
}

// The parameter is cloned rather than shared: both destructors delete their pointer, so sharing it
// would free the object twice. A source without a parameter gives a copy without one.
LedTest::LedTest(const LedTest& other)
    : Test(other),
      ledSelection(other.ledSelection != nullptr ? new EnumerationParameter(*other.ledSelection)
                                                 : nullptr) {
    // A copy's list starts empty; it lists the copy's own parameter.
    if (ledSelection != nullptr)
        AddParameter(ledSelection);
}

LedTest::~LedTest() {
    delete ledSelection;
}

void LedTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Test::ReadAndWrite(stream, dir, version);
    // A zero direction means reading. When writing, the existing object must stay, since it is
    // what gets stored.
    if (!dir) {
        // The stream brings its own object; the one in hand would otherwise be lost.
        delete ledSelection;
        // Reset so that the transfer below never sees the freed address.
        ledSelection = nullptr;
    }
    TransferOwned(stream, dir, ledSelection);
}

std::string LedTest::GetXmlString() const {
    return XmlObject(Test::GetXmlString()).GetXmlString();
}

void LedTest::SetParameters() {
    // The selection is the test's only parameter: the list is emptied with the old object
    // so that it never points at freed memory, whoever calls this.
    parameters.Clear();
    delete ledSelection;
    // UidLed is the default, so a run without an explicit choice takes the UID sequence. Pointers
    // obtained earlier from GetLedSelection are invalid after this replacement.
    ledSelection = new EnumerationParameter(rackxml::LedSelection, "LED Selection",
                                            "Identifies which LED to use.", rackxml::UidLed);
    // The option values are the same constants that DoRun compares; a new option also needs a
    // branch there, or selecting it makes the run return false.
    ledSelection->AddOption(rackxml::PowerZoneUp, "Power Zone LED up", "Power Zone LED up");
    ledSelection->AddOption(rackxml::PowerZoneDown, "Power Zone LED down", "Power Zone LED down");
    ledSelection->AddOption(rackxml::UidLed, "UID Led", "UID Led");
    AddParameter(ledSelection);
}

// A missing parameter object is treated as an empty selection instead of being dereferenced.
// Matching ignores case.
bool LedTest::DoRun(const XmlObject& /*command*/) {
    const std::string selection = ledSelection != nullptr ? ledSelection->GetValue() : "";
    ThrowIfCanceled(*this);
    if (compare_nocase(selection, rackxml::PowerZoneUp) == 0)
        return RunPowerZoneUpSequence();
    if (compare_nocase(selection, rackxml::PowerZoneDown) == 0)
        return RunPowerZoneDownSequence();
    if (compare_nocase(selection, rackxml::UidLed) == 0)
        return RunUidLedSequence();
    return false;
}

// The answer is kept while the operator presses the button again, so a failed check also gets that
// step before the exception. Only "No", position 1, fails.
bool LedTest::RunUidLedSequence() {
    PromptUser(Translate("Please press the UID button and visually inspect if the UID LED light "
                         "turn ON or OFF."),
               Translate("OK"));
    const int on =
        PromptUser(Translate("Did the UID LED light turn ON?"), Translate("Yes"), Translate("No"));
    // The LED is switched back off before the verdict.
    PromptUser(Translate("Please press the UID button and press OK to continue."), Translate("OK"));
    if (on == kAnswerNo)
        throw VexError(Translate("UID LED failed to turn ON"), "");
    return true;
}

// Pressing down first puts the zone in the opposite state, so the LEDs seen after the up press
// result from that press. Position 0 or 1 means that just one LED is lit, and either fails.
bool LedTest::RunPowerZoneUpSequence() {
    PromptUser(Translate("Please push the Power Zone button down and press OK to continue."),
               Translate("OK"));
    PromptUser(Translate("Please push the Power Zone button up and visually inspect which Power "
                         "Zone LED are ON."),
               Translate("OK"));
    const int lit = PromptUser(Translate(kWhichLed), Translate("Upper LED"), Translate("Lower LED"),
                               Translate("Both LEDs"));
    if (lit != kAnswerBothLeds)
        throw VexError(Translate("Power Zone button failed to turn ON both LEDs."), "");
    return true;
}

// Mirrors the up sequence with the presses swapped. Only "Lower LED" passes: "Upper LED" and "Both
// LEDs" both mean that the upper one is still lit, which is why one message serves both.
bool LedTest::RunPowerZoneDownSequence() {
    PromptUser(Translate("Please push the Power Zone button up and press OK to continue."),
               Translate("OK"));
    PromptUser(Translate("Please push the Power Zone button down and visually inspect which Power "
                         "Zone LED are ON."),
               Translate("OK"));
    const int lit = PromptUser(Translate(kWhichLed), Translate("Upper LED"), Translate("Lower LED"),
                               Translate("Both LEDs"));
    if (lit != kAnswerLowerLed)
        throw VexError(Translate("Power Zone button failed to turn OFF upper LED."), "");
    return true;
}
