// The rack device offers its seven tests in a fixed order, alike in the catalogue and in
// identification, each with its flags and parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component_host.h"

namespace {

struct Expected {
    const char* name;
    const char* interactive;
    const char* requiresEquipment;
    std::vector<std::string> parameters;  // name=default, after the retry count
};

// The order of the entries is part of the expectation, since ExpectSevenTests compares by
// position. The list is built once, on the first call.
const std::vector<Expected>& SevenTests() {
    static const std::vector<Expected> tests = {
        {"RackLEDTest", "1", "1", {"LedSelection=UidLed"}},
        {"UIDTest", "1", "1", {}},
        {"firmwareValidationTest",
         "0",
         "1",
         {"chassisNo=0", "chassisCntlrFWRev=2.10", "firmwareFileName="}},
        {"chassisPowerZoneTest", "0", "1", {"chassisNo=0", "chassisPowerZone=1"}},
        {"NoFaultsFoundTest", "0", "1", {"chassisNo=0"}},
        {"VerifyUpdateFruTest", "1", "1", {"options=verifyFRUdata", "inputFileName="}},
        {"serialNumberFormatTest", "0", "0", {"chassisNo=0"}},
    };
    return tests;
}

void ExpectSevenTests(const XmlObject& device) {
    const std::vector<const XmlObject*> tests = device.FindObjects(xmldef::test);
    // The count is settled first so that SevenTests()[i] stays in range. A failed ASSERT leaves
    // just this function, so after a bad catalogue the identification is still checked.
    ASSERT_EQ(tests.size(), SevenTests().size());
    for (size_t i = 0; i < tests.size(); ++i) {
        const Expected& expected = SevenTests()[i];
        const XmlObject& test = *tests[i];
        EXPECT_EQ(test.GetAttributeValue(xmldef::name), expected.name);
        EXPECT_EQ(test.GetAttributeValue(xmldef::interactive), expected.interactive)
            << expected.name;
        EXPECT_EQ(test.GetAttributeValue(xmldef::requiresEquipment), expected.requiresEquipment)
            << expected.name;
        EXPECT_EQ(test.GetAttributeValue(xmldef::complete), "1") << expected.name;
        EXPECT_EQ(test.GetAttributeValue(xmldef::singleThread), "1") << expected.name;
        std::vector<std::string> parameters;
        for (const XmlObject* p : test.FindObjects(xmldef::parameter)) {
            const std::string name = p->GetAttributeValue(xmldef::name);
            // Dropping the retry count by name leaves the other parameters in document order, so
            // their order is compared too. An empty default shows as a bare "firmwareFileName=".
            if (name != xmldef::retries)
                parameters.push_back(name + "=" + p->GetAttributeValue(xmldef::defaultValue));
        }
        EXPECT_EQ(parameters, expected.parameters) << expected.name;
    }
}

TEST(RackTestCatalogue, SevenTestsInOrderInCatalogueAndIdentification) {
    racktest::UseRack("");
    racktest::Session session;
    const XmlObject catalogue = session.Execute("<catalog/>");
    const XmlObject* device = catalogue.FindFirstMatch(xmldef::device);
    // FindFirstMatch gives a null pointer when nothing matches, and the pointer is dereferenced
    // below. On failure the whole catalogue is printed.
    ASSERT_NE(device, nullptr) << catalogue.GetXmlString();
    ExpectSevenTests(*device);
    // Identify() returns an empty object when rack0 is not found, which then fails on the count, 0
    // against 7.
    ExpectSevenTests(session.Identify());
}

}  // namespace
