/*
 * Checks that Uninitialize writes the component to the file its configuration names and that a
 * later Initialize reads it back. HasDevice is the common probe: it runs a test on dev0 through
 * the API, so "passed" shows that the device and its test came back usable. The damage cases take
 * the bytes of one good file, alter them, write them to statePath and start a component from the
 * result. They end each round with a null Uninitialize, so the next Initialize starts with no
 * component in place.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "component_fixture.h"
#include "device/interface.h"

namespace {

using StateFile = ComponentApiTest;

// A file that cannot be opened reads as an empty string, because the stream iterator is then at
// its end from the start.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is closed and flushed before the function returns and the next
// Initialize sees all the bytes.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool HasDevice(const ComponentApi& api) {
    XmlObject answer(api.Execute("<runTest device=\"dev0\" test=\"pass\" retries=\"0\"/>"));
    return answer.GetAttributeValue("currentState") == "passed";
}

TEST_F(StateFile, UninitializeSavesAndInitializeRestores) {
    InitializeWithDevice();
    const std::string saved = TempPath("saved");
    api.Uninitialize(Config(saved).c_str());
    EXPECT_FALSE(api.IsInitialized());

    // The name given to this Initialize is the one events must carry after a restore.
    api.Initialize(Config(saved, "", "renamed.so").c_str());
    api.RegisterCallback(&EventRecorder::Callback);
    EXPECT_TRUE(HasDevice(api));
    EXPECT_EQ(EventRecorder::WithTag("diagEvent").front().GetAttributeValue("component"),
              "renamed.so");

    // A null configuration destroys without saving.
    unlink(saved.c_str());
    // The file was unlinked first, so finding it afterwards could only mean that this call had
    // saved.
    api.Uninitialize(nullptr);
    EXPECT_NE(access(saved.c_str(), F_OK), 0);
}

TEST_F(StateFile, AMissingFileGivesAFreshComponent) {
    api.Initialize(Config(TempPath("missing")).c_str());
    api.RegisterCallback(&EventRecorder::Callback);
    EXPECT_TRUE(api.IsInitialized());
    EXPECT_FALSE(HasDevice(api));
}

// Every damaged form of a good state file gives a fresh component with one line on
// standard error: never a crash, a hang or a leak.
TEST_F(StateFile, EveryTruncatedOrDamagedFileStartsFresh) {
    WriteStateWithDevice(statePath);
    const std::string good = ReadFile(statePath);
    // Guarantees that bytes 0 and 4, changed below, exist.
    ASSERT_GT(good.size(), 16u);

    std::vector<std::pair<std::string, std::string>> damaged;  // what, bytes
    // Starts at the empty file and stops one byte short of the whole: 100 good bytes would give
    // 100 cases, of 0 to 99 bytes.
    for (size_t length = 0; length < good.size(); ++length)
        damaged.emplace_back("prefix of " + std::to_string(length), good.substr(0, length));
    std::string badMagic = good;
    badMagic[0] = 'X';
    damaged.emplace_back("bad magic", badMagic);
    std::string otherFormat = good;
    otherFormat[4] = static_cast<char>(otherFormat[4] + 1);
    damaged.emplace_back("other format", otherFormat);
    {
        // The root object is not a component.
        Interface notAComponent("bus", "Bus", "", Child);
        // The stream itself writes this file, so it is well formed and only the class of its root
        // object can get it refused.
        optstream out(statePath);
        out.WriteReference(&notAComponent);
        ASSERT_TRUE(out.close());
        damaged.emplace_back("wrong root class", ReadFile(statePath));
    }

    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        WriteFile(statePath, bytes);
        ::testing::internal::CaptureStderr();
        api.Initialize(Config(statePath).c_str());
        const std::string stderrText = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(api.IsInitialized());
        // The reason inside the parentheses differs between kinds of damage, so only the text
        // around it is compared.
        EXPECT_NE(stderrText.find("vorlan: state file " + statePath + " unreadable ("),
                  std::string::npos)
            << stderrText;
        EXPECT_NE(stderrText.find("); starting fresh"), std::string::npos) << stderrText;
        api.RegisterCallback(&EventRecorder::Callback);
        EXPECT_FALSE(HasDevice(api));
        api.Uninitialize(nullptr);
    }
}

// Single flipped bytes may or may not leave a readable file; either way Initialize ends
// with a live component.
TEST_F(StateFile, FlippedBytesNeverBreakInitialize) {
    WriteStateWithDevice(statePath);
    const std::string good = ReadFile(statePath);
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bytes = good;
        // Inverts all eight bits, so 0x01 becomes 0xFE, and the byte is sure to change. Each round
        // starts from a new copy of the good bytes, leaving one damaged byte per file.
        bytes[i] = static_cast<char>(bytes[i] ^ 0xFF);
        WriteFile(statePath, bytes);
        ::testing::internal::CaptureStderr();
        api.Initialize(Config(statePath).c_str());
        ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(api.IsInitialized()) << "byte " << i;
        api.Uninitialize(nullptr);
    }
}

}  // namespace
