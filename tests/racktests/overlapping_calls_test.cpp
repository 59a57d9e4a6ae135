// Overlapping ExecuteXMLCommand calls from eight host threads against the simulator's
// default rack: catalogues, identifications, runs of every test that does not prompt (the
// same test from several threads at once), cancels and version requests, round after round.
// Every answer is checked, and a busy, blocked or canceled answer is accepted only when a
// call that explains it overlapped. Each round ends with an identification that must
// succeed with nothing running, and holds one run -> identification -> cancel sequence.
//
// VORLAN_STRESS_ROUNDS sets the number of rounds (scripts/stress runs many).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "component_host.h"
#include "support/component_api.h"
#include "vex/vex.h"

namespace {

constexpr int kThreads = 8;
constexpr int kCallsPerThread = 5;
constexpr int kDefaultRounds = 6;
constexpr char kBusy[] = "Component is busy";
constexpr char kIdentifying[] = "identification in progress";
constexpr char kRunning[] = "running: ";

// The tests that never prompt, with arguments that give a fixed outcome on the default rack.
struct MixTest {
    const char* name;
    const char* attributes;
    const char* failure;  // errorCode of the expected failure; null: passes
};
constexpr MixTest kMix[] = {
    {"firmwareValidationTest", "chassisNo=\"0\"", nullptr},
    {"chassisPowerZoneTest", "chassisNo=\"1\" chassisPowerZone=\"2\"", nullptr},
    {"NoFaultsFoundTest", "chassisNo=\"2\"", "Faults detected on Blade Enclosure."},
    {"VerifyUpdateFruTest", "inputFileName=\"fru-input.xml\"", nullptr},
    {"serialNumberFormatTest", "chassisNo=\"0\"", nullptr},
};
constexpr int kMixCount = sizeof(kMix) / sizeof(kMix[0]);

// The sequence's test: canceled as it starts, so it never reaches its prompts; no other
// call runs it. Its loop number marks its progress events.
constexpr char kSequenceTest[] = "RackLEDTest";
constexpr char kSequenceLoop[] = "77";

// Kinds of call, counted as they start and end, to tell whether one of a kind overlapped.
enum Kind {
    kIdentify,
    kAnyRun,
    kRunOf,
    kCancelOf = kRunOf + kMixCount,
    kKinds = kCancelOf + kMixCount
};
std::array<std::atomic<int>, kKinds> started;
std::array<std::atomic<int>, kKinds> ended;

// One call's window: a call of another kind overlapped it if that kind started more calls
// before this one ended than it had ended before this one started. Never misses a real
// overlap (it may count a near miss).
class Window {
  public:
    explicit Window(std::vector<int> own) : own(std::move(own)) {
        for (int k = 0; k < kKinds; ++k)
            endedBefore[k] = ended[k].load();
        for (int k : this->own)
            ++started[k];
    }
    void Close() {
        for (int k = 0; k < kKinds; ++k)
            startedBy[k] = started[k].load();
        for (int k : own)
            ++ended[k];
    }
    bool Overlapped(int kind) const {
        int self = 0;
        for (int k : own)
            self += k == kind ? 1 : 0;
        return startedBy[kind] - endedBefore[kind] - self > 0;
    }

  private:
    std::vector<int> own;
    std::array<int, kKinds> endedBefore{};
    std::array<int, kKinds> startedBy{};
};

// How often each overlap answer came, for the closing line.
struct Seen {
    std::atomic<int> busyIdentifications{0};
    std::atomic<int> blockedDuplicates{0};
    std::atomic<int> refusedCalls{0};
    std::atomic<int> canceledRuns{0};
};
Seen seen;

const ComponentApi& Api() {
    return LoadedComponent();
}

// Answers are copied at once and freed only when no call overlaps, so the frees are
// counted here and need not run on the thread that received each answer.
std::atomic<int> unfreed{0};
std::string Execute(const std::string& command) {
    const std::string answer = Api().ExecuteXMLCommand(command.c_str());
    ++unfreed;
    return answer;
}
void FreeResults() {
    for (; unfreed > 0; --unfreed)
        Api().FreeLastExecuteXMLCommandResult();
}

std::string RunCommand(const std::string& test, const std::string& attributes) {
    return "<runTest device=\"rack0\" test=\"" + test + "\" retries=\"0\" " + attributes + "/>";
}
std::string CancelCommand(const std::string& test) {
    return "<cancelTest device=\"rack0\" test=\"" + test + "\"/>";
}

bool IsBusy(const XmlObject& element) {
    return element.GetTag() == xmldef::error &&
           element.GetAttributeValue(xmldef::errorCode) == kBusy;
}

bool KnownTest(const std::string& name) {
    if (name == kSequenceTest)
        return true;
    for (const MixTest& test : kMix)
        if (name == test.name)
            return true;
    return false;
}

// "running: rack0 A, rack0 B": every label names a rack0 test that a call may run.
void ExpectRunningDetail(const std::string& detail) {
    ASSERT_EQ(detail.rfind(kRunning, 0), 0u) << detail;
    std::stringstream labels(detail.substr(sizeof(kRunning) - 1));
    std::string label;
    while (std::getline(labels, label, ',')) {
        if (!label.empty() && label[0] == ' ')
            label.erase(0, 1);
        EXPECT_EQ(label.rfind("rack0 ", 0), 0u) << detail;
        EXPECT_TRUE(KnownTest(label.substr(6))) << detail;
    }
}

void ExpectCatalogue(const std::string& answer) {
    const XmlObject catalogue(answer);
    ASSERT_EQ(catalogue.GetTag(), xmldef::catResult) << answer;
    const auto devices = catalogue.FindObjects(xmldef::device);
    ASSERT_EQ(devices.size(), 1u) << answer;
    // Catalogue entries describe a kind of device: no number, whatever runs beside.
    EXPECT_EQ(devices[0]->GetAttributeValue(xmldef::name), "rack");
    EXPECT_EQ(devices[0]->FindObjects(xmldef::test).size(), 7u);
}

void ExpectRack(const XmlObject& identification, const std::string& answer) {
    ASSERT_EQ(identification.GetTag(), xmldef::idResult) << answer;
    const auto devices = identification.FindObjects(xmldef::device);
    ASSERT_EQ(devices.size(), 1u) << answer;
    EXPECT_EQ(devices[0]->GetAttributeValue(xmldef::name), "rack0");
    EXPECT_EQ(devices[0]->FindObjects(xmldef::test).size(), 7u);
    EXPECT_EQ(identification.FindFirstMatch(xmldef::error), nullptr) << answer;
}

void ExpectIdentification(const std::string& answer, const Window& window) {
    const XmlObject identification(answer);
    if (!IsBusy(identification)) {
        ExpectRack(identification, answer);
        return;
    }
    ++seen.busyIdentifications;
    const std::string& detail = identification.GetContent();
    if (detail == kIdentifying) {
        EXPECT_TRUE(window.Overlapped(kIdentify)) << "busy with no other identification";
        return;
    }
    EXPECT_TRUE(window.Overlapped(kAnyRun)) << "busy with no run: " << detail;
    ExpectRunningDetail(detail);
}

void ExpectRun(int index, const std::string& answer, const Window& window) {
    const MixTest& test = kMix[index];
    const XmlObject result(answer);
    ASSERT_EQ(result.GetTag(), xmldef::testResult) << answer;
    EXPECT_EQ(result.GetAttributeValue(xmldef::device), "rack0");
    EXPECT_EQ(result.GetAttributeValue(xmldef::test), test.name);
    const std::string state = result.GetAttributeValue(xmldef::currentState);
    const XmlObject* error = result.FindFirstMatch(xmldef::error);
    const std::string code = error != nullptr ? error->GetAttributeValue(xmldef::errorCode) : "";

    if (state == xmldef::blocked) {
        EXPECT_EQ(result.GetAttributeValue(xmldef::percentComplete, "0"), "0") << answer;
        if (error == nullptr) {
            ++seen.blockedDuplicates;
            EXPECT_TRUE(window.Overlapped(kRunOf + index)) << "blocked, not running: " << answer;
        } else {
            ++seen.refusedCalls;
            EXPECT_EQ(code, kBusy) << answer;
            EXPECT_EQ(error->GetContent(), kIdentifying) << answer;
            EXPECT_TRUE(window.Overlapped(kIdentify)) << "refused, no identification: " << answer;
        }
        return;
    }
    // A cancel ends the run canceled, also one that the body sees and stops for.
    EXPECT_NE(code, "Test Canceled") << answer;
    if (state == xmldef::canceled) {
        ++seen.canceledRuns;
        EXPECT_TRUE(window.Overlapped(kCancelOf + index)) << "canceled, no cancel: " << answer;
        return;
    }
    if (test.failure == nullptr) {
        EXPECT_EQ(state, xmldef::passed) << answer;
    } else {
        EXPECT_EQ(state, xmldef::failed) << answer;
        EXPECT_EQ(code, test.failure) << answer;
    }
}

void ExpectCancel(const std::string& answer, const Window& window) {
    const XmlObject reply(answer);
    if (IsBusy(reply)) {
        ++seen.refusedCalls;
        EXPECT_EQ(reply.GetContent(), kIdentifying) << answer;
        EXPECT_TRUE(window.Overlapped(kIdentify)) << "cancel refused, no identification";
        return;
    }
    EXPECT_EQ(reply.GetTag(), xmldef::diagOutput) << answer;
    EXPECT_EQ(reply.GetAttributeValue(xmldef::status), "Success") << answer;
}

// Sends commands from another host thread while the callback holds the calling thread, and
// returns their answers. None may wait for the callback to return: if one does, the two
// threads wait for each other for good, so the test ends the process.
std::vector<std::string> ExecuteBeside(const std::vector<std::string>& commands) {
    std::vector<std::string> answers;
    std::atomic<bool> answered{false};
    std::thread host([&] {
        for (const std::string& command : commands)
            answers.push_back(Execute(command));
        answered = true;
    });
    for (int i = 0; i < 30000 && !answered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!answered) {
        std::fprintf(stderr, "a command waited for a callback in progress\n");
        std::_Exit(1);
    }
    host.join();
    return answers;
}

// The sequence: while the marked run is live (its first progress event, on the run's own
// thread and inside the callback), another host thread identifies and then cancels it.
struct Sequence {
    std::vector<std::string> answers;  // identification, cancel
    std::atomic<bool> done{false};
};
Sequence sequence;

// While the marked run of a prompting test waits for the operator: its answers, and the
// "Building Catalog" events delivered by then.
constexpr char kPromptLoop[] = "78";
std::vector<std::string> besidePrompt;
const std::vector<std::string> kBesidePrompt = {"<id/>",
                                                RunCommand(kSequenceTest, ""),
                                                "<getDiagVersion/>",
                                                "<catalog/>",
                                                RunCommand(kMix[1].name, kMix[1].attributes),
                                                CancelCommand(kSequenceTest)};
std::atomic<int> catalogueEvents{0};
int catalogueEventsBesidePrompt = 0;

// While an identification is under way (its first event): the answers of these commands.
std::atomic<bool> besideIdentificationArmed{false};
std::vector<std::string> besideIdentification;
const std::vector<std::string> kBesideIdentification = {
    "<id/>",
    RunCommand("chassisPowerZoneTest", ""),
    "<runDiagnosis device=\"rack0\"/>",
    "<deviceAction device=\"rack0\"/>",
    CancelCommand("chassisPowerZoneTest"),
    "<getDiagVersion/>",
};

bool IsMarked(const XmlObject& document, const char* loop) {
    return document.GetAttributeValue(xmldef::test) == kSequenceTest &&
           document.GetAttributeValue(xmldef::loop) == loop;
}

// Entered by several host threads at once (one per command), so it keeps no state that two
// commands share except through atomics.
char* HostCallback(const char* text) {
    const XmlObject document(text != nullptr ? text : "");
    if (document.GetTag() == xmldef::diagEvent &&
        document.GetAttributeValue(xmldef::caption) == "Building Catalog")
        ++catalogueEvents;
    if (document.GetTag() == xmldef::diagUpdate && IsMarked(document, kSequenceLoop) &&
        document.GetAttributeValue(xmldef::currentState) == xmldef::running &&
        !sequence.done.exchange(true))
        sequence.answers = ExecuteBeside({"<id/>", CancelCommand(kSequenceTest)});
    if (document.GetTag() == xmldef::diagEvent &&
        document.GetAttributeValue(xmldef::caption) == "Device Discovery Started" &&
        besideIdentificationArmed.exchange(false))
        besideIdentification = ExecuteBeside(kBesideIdentification);
    if (document.GetTag() == xmldef::diagPrompt && IsMarked(document, kPromptLoop)) {
        if (besidePrompt.empty()) {
            besidePrompt = ExecuteBeside(kBesidePrompt);
            catalogueEventsBesidePrompt = catalogueEvents.load();
        }
        return Api().VorlanAllocReply("<diagPromptReply value=\"0\"/>");
    }
    // Nothing else prompts; a prompt without a reply fails its test, and the check with it.
    return nullptr;
}

// Runs the sequence; a run refused by an overlapping identification is tried again.
void RunSequence() {
    const std::string command =
        RunCommand(kSequenceTest, std::string("loop=\"") + kSequenceLoop + "\"");
    sequence.done = false;
    for (int attempt = 0; attempt < 1000 && !sequence.done; ++attempt) {
        Window window({kAnyRun});
        const std::string answer = Execute(command);
        window.Close();
        const XmlObject result(answer);
        if (!sequence.done) {
            EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::blocked) << answer;
            EXPECT_TRUE(window.Overlapped(kIdentify)) << answer;
            // Let the identification that refused it end.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        EXPECT_EQ(result.GetAttributeValue(xmldef::currentState), xmldef::canceled) << answer;
    }
    ASSERT_TRUE(sequence.done);
    ASSERT_EQ(sequence.answers.size(), 2u);
    const XmlObject identification(sequence.answers[0]);
    ASSERT_TRUE(IsBusy(identification)) << sequence.answers[0];
    ExpectRunningDetail(identification.GetContent());
    EXPECT_NE(identification.GetContent().find(std::string("rack0 ") + kSequenceTest),
              std::string::npos)
        << sequence.answers[0];
    EXPECT_EQ(XmlObject(sequence.answers[1]).GetAttributeValue(xmldef::status), "Success")
        << sequence.answers[1];
}

// One call of the mix, chosen by its place in the round.
void MixedCall(int round, int thread, int call) {
    const int choice = (thread * 3 + call + round) % 10;
    const int test = (thread + call + round) % kMixCount;
    switch (choice) {
        case 0:
            ExpectCatalogue(Execute("<catalog/>"));
            break;
        case 1: {
            Window window({kIdentify});
            const std::string answer = Execute("<id/>");
            window.Close();
            ExpectIdentification(answer, window);
            break;
        }
        case 2:
            EXPECT_EQ(Execute("<getDiagVersion/>"), "<diagVersion>8.2.0.3058A</diagVersion>");
            break;
        case 3: {
            Window window({kCancelOf + test});
            const std::string answer = Execute(CancelCommand(kMix[test].name));
            window.Close();
            ExpectCancel(answer, window);
            break;
        }
        default: {
            // Choices 4 to 8 run each test in turn; 9 runs the round's one test, which every
            // thread that reaches it runs at about the same time.
            const int index = choice == 9 ? round % kMixCount : choice - 4;
            Window window({kAnyRun, kRunOf + index});
            const std::string answer =
                Execute(RunCommand(kMix[index].name, kMix[index].attributes));
            window.Close();
            ExpectRun(index, answer, window);
            break;
        }
    }
}

int Rounds() {
    const char* text = std::getenv("VORLAN_STRESS_ROUNDS");
    const int rounds = text != nullptr ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : kDefaultRounds;
}

class OverlappingCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        // The example FRU input file names a serial number file relative to the working
        // directory.
        ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
        ASSERT_EQ(chdir(VORLAN_SOURCE_DIR "/examples"), 0);
        racktest::UseRack("");
        Api().Initialize("<configuration component=\"libvorlan.so\"/>");
        Api().SetCallback(&HostCallback);
        Api().FreeLastSetCallbackResult();
        const std::string answer = Execute("<id/>");
        ExpectRack(XmlObject(answer), answer);
        FreeResults();
    }
    void TearDown() override {
        FreeResults();
        Api().Uninitialize(nullptr);
        ASSERT_EQ(chdir(here), 0);
    }
    char here[PATH_MAX] = {};
};

TEST_F(OverlappingCalls, EveryAnswerHoldsUnderEightThreads) {
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&go, round, thread] {
                while (!go)
                    std::this_thread::yield();
                if (thread == 0)
                    RunSequence();
                for (int call = 0; call < kCallsPerThread; ++call)
                    MixedCall(round, thread, call);
            });
        }
        go = true;
        for (std::thread& thread : threads)
            thread.join();
        FreeResults();

        // Nothing runs now: identification must find the rack.
        const std::string answer = Execute("<id/>");
        ExpectRack(XmlObject(answer), answer);
        FreeResults();
        if (HasFailure()) {
            ADD_FAILURE() << "round " << round << " of " << rounds;
            break;
        }
    }
    std::printf(
        "%d rounds of %d threads: %d busy identifications, %d blocked repeat runs, "
        "%d runs and cancels refused during identification, %d runs canceled\n",
        rounds, kThreads, seen.busyIdentifications.load(), seen.blockedDuplicates.load(),
        seen.refusedCalls.load(), seen.canceledRuns.load());
}

// A test waiting for the operator holds nothing up: identification is refused naming it, a
// second run of it is blocked, the version answers, a catalogue answers with its event sent,
// another test runs to its end and a cancel reaches the waiting test, all while its prompt
// is unanswered.
TEST_F(OverlappingCalls, APromptWaitingForTheOperatorHoldsNothingUp) {
    besidePrompt.clear();
    catalogueEvents = 0;
    const std::string answer =
        Execute(RunCommand(kSequenceTest, std::string("loop=\"") + kPromptLoop + "\""));
    ASSERT_EQ(besidePrompt.size(), kBesidePrompt.size()) << answer;

    const XmlObject identification(besidePrompt[0]);
    EXPECT_TRUE(IsBusy(identification)) << besidePrompt[0];
    EXPECT_EQ(identification.GetContent(), std::string(kRunning) + "rack0 " + kSequenceTest);

    const XmlObject repeat(besidePrompt[1]);
    EXPECT_EQ(repeat.GetAttributeValue(xmldef::currentState), xmldef::blocked) << besidePrompt[1];
    EXPECT_EQ(repeat.GetAttributeValue(xmldef::percentComplete), "0");
    EXPECT_EQ(repeat.FindFirstMatch(xmldef::error), nullptr) << besidePrompt[1];

    EXPECT_EQ(besidePrompt[2], "<diagVersion>8.2.0.3058A</diagVersion>");
    ExpectCatalogue(besidePrompt[3]);
    EXPECT_EQ(catalogueEventsBesidePrompt, 1);
    const XmlObject zone(besidePrompt[4]);
    EXPECT_EQ(zone.GetAttributeValue(xmldef::test), kMix[1].name) << besidePrompt[4];
    EXPECT_EQ(zone.GetAttributeValue(xmldef::currentState), xmldef::passed) << besidePrompt[4];
    EXPECT_EQ(XmlObject(besidePrompt[5]).GetAttributeValue(xmldef::status), "Success");
    // The cancel came during the body: the run ends canceled once its prompts are answered.
    EXPECT_EQ(XmlObject(answer).GetAttributeValue(xmldef::currentState), xmldef::canceled)
        << answer;
}

// While an identification runs, everything that uses the devices is refused at once.
TEST_F(OverlappingCalls, AnIdentificationInProgressRefusesWhatUsesTheDevices) {
    besideIdentificationArmed = true;
    const std::string answer = Execute("<id/>");
    ExpectRack(XmlObject(answer), answer);
    ASSERT_EQ(besideIdentification.size(), kBesideIdentification.size());

    struct Refusal {
        const char* tag;    // of the answer
        const char* state;  // its currentState; null: none
    };
    const Refusal refusals[] = {
        {xmldef::error, nullptr},         // id
        {xmldef::testResult, "blocked"},  // runTest
        {"diagOutput", "blocked"},        // runDiagnosis
        {xmldef::error, nullptr},         // deviceAction
        {xmldef::error, nullptr},         // cancelTest
    };
    for (size_t i = 0; i < sizeof(refusals) / sizeof(refusals[0]); ++i) {
        const std::string& text = besideIdentification[i];
        const XmlObject reply(text);
        EXPECT_EQ(reply.GetTag(), refusals[i].tag) << kBesideIdentification[i] << ": " << text;
        if (refusals[i].state != nullptr) {
            EXPECT_EQ(reply.GetAttributeValue(xmldef::currentState), refusals[i].state) << text;
        }
        const XmlObject* error = reply.FindFirstMatch(xmldef::error);
        ASSERT_NE(error, nullptr) << text;
        EXPECT_TRUE(IsBusy(*error)) << text;
        EXPECT_EQ(error->GetContent(), kIdentifying) << text;
    }
    EXPECT_EQ(besideIdentification.back(), "<diagVersion>8.2.0.3058A</diagVersion>");
}

}  // namespace
