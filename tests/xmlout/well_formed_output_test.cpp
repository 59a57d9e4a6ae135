// Every byte value in an 8-bit FRU field, and every kind of malformed command, yields
// documents that a strict parser reads; FRU 8-bit text reads back as Latin-1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "fru/fru_image_builder.h"
#include "rack/rackxml.h"
#include "rack_test_util.h"
#include "support/component_api.h"
#include "vex/xml_object.h"
#include "vex/xmldef.h"

namespace {

// Initializes the component with a callback that keeps every document it is sent (each
// isolated run is its own process, so one list serves).
const std::vector<std::string>& InitializeRecordingEvents(const ComponentApi& api) {
    static std::vector<std::string> events;
    api.Initialize("<configuration component=\"libvorlan.so\"/>");
    api.RegisterCallback([](const char* event) -> char* {
        events.emplace_back(event);
        return nullptr;
    });
    return events;
}

// One byte of FRU 8-bit text as it must read back: Latin-1, except that a control character
// XML cannot carry shows as U+FFFD.
std::string Expected(unsigned char b) {
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
        return "\xEF\xBF\xBD";
    if (b < 0x80)
        return std::string(1, static_cast<char>(b));
    return {static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))};
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Temporary files of one test, removed at its end.
class ScratchFiles {
  public:
    ScratchFiles() = default;
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;
    ~ScratchFiles() {
        for (const std::string& path : paths_)
            std::remove(path.c_str());
    }
    std::string Write(const std::string& name, const std::string& text) {
        paths_.push_back(racktest::TempPath(name));
        racktest::WriteText(paths_.back(), text);
        return paths_.back();
    }

  private:
    std::vector<std::string> paths_;
};

// Runs xmllint --noout over the documents, each in a file of its own; fails the test with
// its messages when it finds any not well-formed.
void ExpectWellFormed(const std::vector<std::string>& documents, const std::string& label) {
    ScratchFiles files;
    ASSERT_EQ(std::system("command -v xmllint >/dev/null"), 0)
        << "xmllint is missing (Debian package libxml2-utils)";
    std::string command = "xmllint --noout";
    for (size_t i = 0; i < documents.size(); ++i) {
        command += " '" + files.Write(label + "_" + std::to_string(i) + ".xml", documents[i]) + "'";
    }
    const std::string errors = files.Write(label + "_xmllint.txt", "");
    const int status = std::system((command + " 2>'" + errors + "'").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(errors);
}

// A raw board area: manufacturer "MF", the product name and serial number given, part number
// "PN", end marker, padding and checksum.
std::string BoardAreaBytes(const std::string& product, const std::string& serial) {
    frutest::Bytes area{0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    for (const std::string& text : {std::string("MF"), product, serial, std::string("PN")}) {
        area.push_back(static_cast<uint8_t>(0xC0 | text.size()));
        area.insert(area.end(), text.begin(), text.end());
    }
    area.push_back(0xC1);
    while (area.size() % 8 != 7)
        area.push_back(0);
    area[1] = static_cast<uint8_t>((area.size() + 1) / 8);
    area.push_back(frutest::ZeroSum(area));
    std::string hex;
    char pair[4];
    for (uint8_t b : area) {
        std::snprintf(pair, sizeof pair, "%02x ", b);
        hex += pair;
    }
    return hex;
}

// The 256 byte values in 16 runs of 16; 0x00 last in its run, as it ends the text there.
std::vector<std::string> ByteRuns() {
    std::vector<std::string> runs;
    for (int run = 0; run < 16; ++run) {
        std::string text;
        for (int i = 0; i < 16; ++i)
            text += static_cast<char>(run == 0 ? (i + 1) % 16 : run * 16 + i);
        runs.push_back(text);
    }
    return runs;
}

std::string ExpectedText(const std::string& raw) {
    std::string text;
    for (const char c : raw) {
        if (c == '\0')
            break;
        text += Expected(static_cast<unsigned char>(c));
    }
    return text;
}

// Eight components of one blade enclosure, each with two runs in its board area: product
// name (shown in the enclosure's caption) and serial number (a property value).
TEST(WellFormedOutput, EveryByteOfFruTextInTheRackReport) {
    const std::vector<std::string> runs = ByteRuns();
    std::string model =
        "<rack name=\"Bytes\"><server chassis=\"0x0010\" slot=\"0x80\"/>"
        "<chassis recordId=\"1\" productId=\"2\" icmb=\"0x0010\" serial=\"BE01\" fwMajor=\"2\" "
        "fwMinor=\"0x10\" powerZone=\"1\"><managementProcessor device=\"1\"/>";
    for (int j = 0; j < 8; ++j) {
        model += "<component device=\"" + std::to_string(3 + j) +
                 "\"><chassisArea><serialNumber>NX01</serialNumber></chassisArea>"
                 "<boardArea raw=\"" +
                 BoardAreaBytes(runs[2 * j], runs[2 * j + 1]) + "\"/></component>";
    }
    model += "</chassis></rack>";
    ScratchFiles files;
    const std::string modelPath = files.Write("byte_rack.xml", model);

    racktest::RunIsolated([&] {
        racktest::UseSimulator(modelPath);
        const ComponentApi& api = LoadedComponent();
        const std::vector<std::string>& events = InitializeRecordingEvents(api);
        const std::string answer = api.Execute("<id/>");
        api.Uninitialize(nullptr);

        std::vector<std::string> documents = events;
        documents.push_back(answer);
        ExpectWellFormed(documents, "rack_report");

        std::set<std::string> shown;
        const XmlObject tree(answer);
        for (const XmlObject* structure : tree.FindMatchingObjects(xmldef::structure))
            shown.insert(structure->GetAttributeValue(xmldef::caption));
        for (const XmlObject* property : tree.FindMatchingObjects(xmldef::property)) {
            if (property->GetAttributeValue(xmldef::name) == rackxml::EnclosureSerialNumber)
                shown.insert(property->GetAttributeValue(xmldef::value));
        }
        for (size_t k = 0; k < runs.size(); ++k) {
            SCOPED_TRACE(k);
            const std::string prefix =
                k % 2 == 0 ? std::string(rackxml::EnclosureName) + " - " : "";
            EXPECT_EQ(shown.count(prefix + ExpectedText(runs[k])), 1u);
        }
    });
}

// One image per byte value, "A" byte "B" as the board product name, through
// `vexhost --xml fru`.
TEST(WellFormedOutput, EveryByteOfFruTextThroughTheHostProgram) {
    ScratchFiles files;
    std::string command = std::string("'") + VORLAN_BUILD_DIR + "/bin/vexhost' --xml fru";
    for (int b = 0; b < 256; ++b) {
        frutest::ImageParts parts;
        const std::string product = std::string("A") + static_cast<char>(b) + "B";
        parts.board = frutest::BoardArea(
            frutest::Concat({frutest::Text8("MF"), frutest::Text8(product), frutest::Text8("SN"),
                             frutest::Text8("PN"), frutest::Text8("ID")}));
        const frutest::Bytes image = frutest::Image(parts);
        command += " '" +
                   files.Write("byte_" + std::to_string(b) + ".fru",
                               std::string(image.begin(), image.end())) +
                   "'";
    }
    const std::string outPath = files.Write("vexhost_fru_out.txt", "");
    const int status = std::system((command + " </dev/null >'" + outPath + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // One document a line: the FRU texts are attribute values, where LF is a reference.
    std::vector<std::string> documents;
    std::ifstream out(outPath, std::ios::binary);
    for (std::string line; std::getline(out, line);)
        documents.push_back(line);
    ASSERT_EQ(documents.size(), 256u);
    ExpectWellFormed(documents, "vexhost_fru");
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const XmlObject element(documents[static_cast<size_t>(b)]);
        const XmlObject* device = element.FindFirstMatch(xmldef::device);
        ASSERT_NE(device, nullptr);
        const std::string expected =
            b == 0 ? "A" : "A" + Expected(static_cast<unsigned char>(b)) + "B";
        EXPECT_EQ(device->GetAttributeValue(xmldef::value), expected);
    }
}

// Not well-formed commands are refused as such, and the answer and its event still are.
TEST(WellFormedOutput, MalformedCommandsGetWellFormedAnswers) {
    const char* const commands[] = {
        "<runTest device=\"a\" device=\"b\" test=\"t\"/>",
        "<runTest device=\"a&#0;b\" test=\"t\"/>",
        "<runTest device=\"&#xD800;\" test=\"t\"/>",
        "<runTest device=\"&#x110000;\" test=\"t\"/>",
        "<runTest device=\"\xE9\" test=\"t\"/>",
        "<runTest device=\"\xC0\xAF\" test=\"t\"/>",
        "<runTest device=\"\xED\xA0\x80\" test=\"t\"/>",
        "<runTest device=\"\x01\" test=\"t\"/>",
    };
    racktest::RunIsolated([&] {
        const ComponentApi& api = LoadedComponent();
        const std::vector<std::string>& events = InitializeRecordingEvents(api);
        std::vector<std::string> documents;
        for (const char* command : commands) {
            SCOPED_TRACE(testing::PrintToString(std::string(command)));
            const std::string answer = api.Execute(command);
            EXPECT_NE(answer.find("Malformed XML"), std::string::npos) << answer;
            documents.push_back(answer);
        }
        api.Uninitialize(nullptr);
        documents.insert(documents.end(), events.begin(), events.end());
        ExpectWellFormed(documents, "malformed_commands");
    });
}

}  // namespace
