// Every XML example in docs/ is either the document the component produces live or a
// document a host writes. A live example differs from the component's answer only where a
// comment leaves children out and where a value is volatile (masked below).
//
// To mark an example, put on the line before its ```xml fence
//   <!-- live: CASE [XPATH] -->   CASE from live_cases.cpp; XPATH selects the element in
//                                  the case's transcript (default: its last answer)
//   <!-- host: KIND -->            KIND from HostWrittenKinds() below
// When behaviour changes, the failure names the block and prints the live document.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <map>
#include <set>

#include "doc_blocks.h"
#include "example_compare.h"
#include "live_cases.h"

namespace docexamples {
namespace {

// Documents a host writes: the component only reads them, so there is no live document to
// compare with; their examples are only parsed.
const std::map<std::string, std::string>& HostWrittenKinds() {
    static const std::map<std::string, std::string> kinds = {
        {"configuration", "Initialize's argument, written by the host"},
        {"command", "a command the host sends; its answer is a live example beside it"},
        {"prompt-reply", "the host's reply to a prompt, carrying the operator's answer"},
        {"host-file", "an input file of the host program, not a document of the component"},
        {"rack-model",
         "an input file of the rack simulator; the example racks are loaded by "
         "the simulator's model tests"},
    };
    return kinds;
}

// Values that change from run to run.
const std::vector<Mask>& VolatileValues() {
    static const std::vector<Mask> masks = {
        {"testTime", std::regex("^[0-9]+:[0-9]{2}:[0-9]{2}$"), "HH:MM:SS"},
        {"", std::regex("Ran on CPU [0-9]+"), "Ran on CPU N"},
    };
    return masks;
}

std::vector<std::string> DocFiles() {
    const std::string folder = std::string(VORLAN_SOURCE_DIR) + "/docs";
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0)
                names.push_back("docs/" + name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Line in its doc file of an offset into the block's XML.
int LineOf(const Block& block, ptrdiff_t offset) {
    if (offset < 0 || static_cast<size_t>(offset) > block.text.size())
        return 0;
    return block.line +
           static_cast<int>(std::count(block.text.begin(), block.text.begin() + offset, '\n'));
}

std::string Where(const Block& block) {
    return block.file + ":" + std::to_string(block.line);
}

// The element the block shows, from the case's transcript.
pugi::xml_node Selected(const Block& block, const pugi::xml_document& transcript,
                        std::string& problem) {
    const std::string select = block.select.empty() ? "/session/answer[last()]/*" : block.select;
    try {
        const pugi::xpath_node found = transcript.select_node(select.c_str());
        if (found.node().type() == pugi::node_element)
            return found.node();
        problem = "XPath " + select + " selects no element in the transcript of " + block.name;
    } catch (const pugi::xpath_exception& e) {
        problem = "XPath " + select + ": " + e.what();
    }
    return pugi::xml_node();
}

void CheckLive(const Block& block, const pugi::xml_node& example) {
    const LiveCase* liveCase = FindLiveCase(block.name);
    if (liveCase == nullptr) {
        ADD_FAILURE() << Where(block) << ": no live case named " << block.name
                      << " (live_cases.cpp)";
        return;
    }
    const pugi::xml_document& transcript = Transcript(*liveCase);
    std::string problem;
    const pugi::xml_node live = Selected(block, transcript, problem);
    if (!live) {
        ADD_FAILURE() << Where(block) << ": " << problem << "\nTranscript:\n"
                      << Print(transcript.document_element());
        return;
    }
    const std::string difference = Difference(
        example, live, VolatileValues(),
        [&block](const pugi::xml_node& node) { return LineOf(block, node.offset_debug()); });
    if (!difference.empty())
        ADD_FAILURE() << Where(block) << ": the example differs from live case " << block.name
                      << (block.select.empty() ? "" : " " + block.select) << "\n  " << difference
                      << "\nLive document:\n"
                      << Print(live);
}

TEST(DocExamples, EveryXmlExampleIsLiveOrHostWritten) {
    std::set<std::string> usedCases;
    for (const std::string& file : DocFiles()) {
        const DocFile doc = ReadDocFile(std::string(VORLAN_SOURCE_DIR) + "/" + file, file);
        for (const std::string& problem : doc.problems)
            ADD_FAILURE() << problem;
        for (const Block& block : doc.blocks) {
            pugi::xml_document example;
            const pugi::xml_parse_result parsed =
                example.load_string(block.text.c_str(), pugi::parse_default | pugi::parse_comments);
            if (!parsed || !example.document_element()) {
                ADD_FAILURE() << block.file << ":" << LineOf(block, parsed.offset)
                              << ": not well-formed XML: " << parsed.description();
                continue;
            }
            switch (block.kind) {
                case Block::Unmarked:
                    ADD_FAILURE() << Where(block)
                                  << ": an example without a live: or host: mark before it";
                    break;
                case Block::Host:
                    if (HostWrittenKinds().count(block.name) == 0)
                        ADD_FAILURE() << Where(block) << ": " << block.name
                                      << " is not a kind of document a host writes";
                    break;
                case Block::Live:
                    usedCases.insert(block.name);
                    CheckLive(block, example.document_element());
                    break;
            }
        }
    }
    for (const LiveCase& liveCase : LiveCases())
        EXPECT_EQ(usedCases.count(liveCase.name), 1u)
            << "live case " << liveCase.name << " is shown by no doc example";
}

}  // namespace
}  // namespace docexamples
