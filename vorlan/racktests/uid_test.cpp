/*
 * Runs a test whose verdict comes entirely from the operator, through three prompts in a fixed
 * order: press, question, press. It has no parameters and never reaches for the rack device, so
 * DoRun can finish without a navigator.
 */
#include "racktests/uid_test.h"

#include "rack/rack_device.h"
#include "racktests/rack_test_support.h"
#include "racktests/rackxml_tests.h"
#include "vex/errors.h"
#include "vex/translate.h"

namespace {
ClassRegistrar<UIDTest> UIDTestClassRegistrar;

// Answer positions of the "Yes"/"No" prompt.
constexpr int kAnswerNo = 1;
}  // namespace

UIDTest::UIDTest() = default;

UIDTest::UIDTest(RackDevice* device) : Test(rackxml::UIDTest, device) {
    caption = Translate("UID Button Test");
    description = Translate("Verifies the UID Button behaves properly");
    SetCatalogFlags(RackTestFlags(/*interactive=*/true, /*requiresEquipment=*/true));
}

// The default copy is enough because the class has no parameter members whose addresses would have
// to be declared again.
UIDTest::UIDTest(const UIDTest& other) = default;

UIDTest::~UIDTest() = default;

void UIDTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    Test::ReadAndWrite(stream, dir, version);
}

std::string UIDTest::GetXmlString() const {
    return XmlObject(Test::GetXmlString()).GetXmlString();
}

bool UIDTest::DoRun(const XmlObject& /*command*/) {
    const std::string press = Translate("Press the UID button on the back of the power enclosure");
    PromptUser(press, Translate("OK"));
    const int lit =
        PromptUser(Translate("Did the UID LED light up?"), Translate("Yes"), Translate("No"));
    // The button is pressed a second time to switch the LED back off before any verdict.
    PromptUser(press, Translate("OK"));
    // Answers count from 0 in the order the choices are passed: "Yes" is 0 and "No" is 1. Swapping
    // the choices in the prompt would therefore invert the verdict. Any answer other than 1
    // passes.
    if (lit == kAnswerNo)
        throw VexError("Power Supply Enclosure UID button is not working properly.", "");
    return true;
}
