// What vexhost keys on in the component's answers: the status words and which of them are
// faults (also as docs/json.md lists them), and the error code of an unknown device. Each has one
// definition that both include; these tests run the built program against the component, so they
// fail when the component writes or answers something vexhost does not key on.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <iterator>
#include <set>
#include <string>

#include "base/rack_status_words.h"
#include "vexhost_runner.h"

namespace {

using nlohmann::json;

void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

template <size_t N>
void Insert(std::set<std::string>& words, const char* const (&table)[N]) {
    for (const char* word : table)
        if (*word != '\0')
            words.insert(word);
}

// The default rack with every status bit in its failed state somewhere: all fuses blown,
// a type 2 switch with all bits set and one with all clear but bit 2 (a status of 0 is
// not reported, and bit 2 has no word), the same for a type 1 switch, every redundancy
// fault; its supply 3 has failed already.
std::string EveryFaultRack() {
    std::string model = ReadFile(std::string(VORLAN_SOURCE_DIR) + "/examples/racks/default.xml");
    Replace(model, R"(fuseA="0xFF" fuseB="0xFE")", R"(fuseA="0x00" fuseB="0x00")");
    Replace(model, R"(netFuseA="3" netFuseB="1")", R"(netFuseA="0" netFuseB="0")");
    Replace(model, R"(type="1" status="0x0009")", R"(type="1" status="0x0004")");
    Replace(model, R"(type="2" status="0x0A09")", R"(type="2" status="0xFFFF")");
    Replace(model, R"(type="2" status="0x4A19")", R"(type="2" status="0x0004")");
    Replace(model, R"(redundancy="0x0000")", R"(redundancy="0x03FF")");
    return model;
}

TEST(SharedFacts, EveryStatusWordIsOneVexhostKnowsAndEveryFaultWordIsMarked) {
    const std::string path = FreshFolder("shared-facts") + "/every-fault.xml";
    WriteFile(path, EveryFaultRack());
    const Outcome outcome = RunVexhost({{"--sim=" + path, "--format=json", "id"}, {}, {}});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const json document = json::parse(outcome.out);

    using namespace rackstatus;
    std::set<std::string> known;
    Insert(known, fuseOk);
    Insert(known, fuseFailed);
    Insert(known, slotActive);
    Insert(known, slotPassive);
    Insert(known, loadSet);
    Insert(known, loadClear);
    Insert(known, redundancyFaults);
    Insert(known, redundancyGood);
    Insert(known, powerSupplyStatus);
    Insert(known, switchType1Set);
    Insert(known, switchType1Clear);
    Insert(known, switchType2Set);
    Insert(known, switchType2Clear);

    std::set<std::string> marked;
    ASSERT_EQ(document["devices"].size(), 1u);
    for (const json& chassis : document["devices"][0]["rack"]["chassis"])
        for (const json& part : chassis["parts"])
            for (const json& status : part["status"]) {
                const std::string word = status["word"];
                EXPECT_TRUE(known.count(word) == 1) << "the component wrote " << word;
                if (status["fault"] == true)
                    marked.insert(word);
            }

    std::set<std::string> faults;
    Insert(faults, fuseFailed);
    Insert(faults, redundancyFaults);
    Insert(faults, powerSupplyFaults);
    Insert(faults, switchFaults);
    for (const std::string& word : faults)
        EXPECT_TRUE(marked.count(word) == 1) << word << " is not marked as a fault";
    for (const std::string& word : marked)
        EXPECT_TRUE(faults.count(word) == 1) << word << " is marked but is no fault word";
}

// The words of a row of the table under "Faults" in docs/json.md ("| `switch` | `A`, `B` |").
std::set<std::string> DocumentedFaults(const std::string& doc, const std::string& kind) {
    const std::string head = "| `" + kind + "` | ";
    const size_t at = doc.find(head, doc.find("\n## Faults\n"));
    if (at == std::string::npos)
        return {};
    const std::string row = doc.substr(at + head.size(), doc.find('\n', at) - at - head.size());
    std::set<std::string> words;
    for (size_t open = row.find('`'); open != std::string::npos; open = row.find('`', open)) {
        const size_t close = row.find('`', open + 1);
        words.insert(row.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return words;
}

TEST(SharedFacts, TheFaultTableOfTheJsonDocumentIsTheFaultLists) {
    const std::string doc = ReadFile(std::string(VORLAN_SOURCE_DIR) + "/docs/json.md");
    using namespace rackstatus;
    const struct {
        const char* kind;
        std::set<std::string> words;
    } cases[] = {
        {"powerSupplyController", {std::begin(redundancyFaults), std::end(redundancyFaults)}},
        {"powerSupply", {std::begin(powerSupplyFaults), std::end(powerSupplyFaults)}},
        {"switch", {std::begin(switchFaults), std::end(switchFaults)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentedFaults(doc, c.kind), c.words) << c.kind;
}

// Devices restored from a state file are not checked against a discovery, so vexhost learns
// of an unknown one from the component's error code, rediscovers, and exits 7.
TEST(SharedFacts, TheComponentsDeviceNotFoundIsAnUnknownName) {
    const std::string state = FreshFolder("shared-facts-state") + "/state.vxs";
    ASSERT_EQ(RunSim({"--state", state, "id"}).status, 0);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"run", "rack9", "NoFaultsFoundTest"}, {"diagnose", "rack9"}}) {
        std::vector<std::string> args = {"--state", state};
        args.insert(args.end(), command.begin(), command.end());
        const Outcome outcome = RunSim(args);
        EXPECT_EQ(outcome.status, 7) << command.front() << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find("the state file holds no such device; discovering"),
                  std::string::npos)
            << outcome.err;
    }
}

}  // namespace
