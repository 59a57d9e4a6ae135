#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "options.h"
#include "prompt_answerer.h"

namespace {

TEST(PromptAnswers, NumbersCountFromOneCaptionsIgnoreCaseTextIsKept) {
    XmlObject choice(
        "<diagPrompt type=\"button\">Lit?<option caption=\"Yes\"/><option "
        "caption=\"No\"/></diagPrompt>");
    XmlObject text("<diagPrompt type=\"text\">Serial?</diagPrompt>");
    XmlObject acknowledge("<diagPrompt type=\"button\">Press the button</diagPrompt>");
    struct {
        const XmlObject& prompt;
        const char* answer;
        bool fits;
        const char* value;
    } cases[] = {
        {choice, "1", true, "0"},     {choice, "2", true, "1"},       {choice, "no", true, "1"},
        {choice, " Yes ", true, "0"}, {choice, "3", false, ""},       {choice, "0", false, ""},
        {choice, "maybe", false, ""}, {text, "SN 42", true, "SN 42"}, {acknowledge, "", true, "0"},
    };
    for (const auto& c : cases) {
        std::string value, problem;
        EXPECT_EQ(ResolveAnswer(c.prompt, c.answer, value, problem), c.fits) << c.answer;
        if (c.fits) {
            EXPECT_EQ(value, c.value) << c.answer;
        }
    }
}

TEST(PromptAnswers, AnswersAreUsedInOrderThenThePromptFails) {
    PromptAnswerer answerer(true, {"2", "nonsense"}, false, nullptr);
    XmlObject choice(
        "<diagPrompt type=\"button\">Lit?<option caption=\"Yes\"/><option "
        "caption=\"No\"/></diagPrompt>");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(answerer.Answer(choice), "<diagPromptReply value=\"1\"/>");
    EXPECT_EQ(answerer.Answer(choice), kNoAnswerReply);
    EXPECT_EQ(answerer.Answer(choice), kNoAnswerReply);
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(stderrText.find("vexhost: no answer left for prompt: Lit?"), std::string::npos)
        << stderrText;
}

TEST(CommandLine, GlobalOptionsAnywhereCommandOptionsLeftInPlace) {
    Options options;
    EXPECT_EQ(ParseOptions({"run", "--state", "s.bin", "rack0", "t", "--retries", "2", "-v",
                            "--answers=1,Yes", "--sim=rack.xml", "a=b"},
                           options),
              "");
    EXPECT_EQ(options.statePath, "s.bin");
    EXPECT_TRUE(options.verbose);
    EXPECT_EQ(options.simModel, "rack.xml");
    EXPECT_EQ(options.answers, (std::vector<std::string>{"1", "Yes"}));
    EXPECT_EQ(options.positional,
              (std::vector<std::string>{"run", "rack0", "t", "--retries", "2", "a=b"}));
    Options missing;
    EXPECT_NE(ParseOptions({"--state"}, missing), "");
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the built program with the simulator; standard input is /dev/null.
Outcome RunVexhost(const std::vector<std::string>& args) {
    const std::string dir = ::testing::TempDir();
    const std::string outPath = dir + "/vexhost_out_" + std::to_string(getpid());
    const std::string errPath = dir + "/vexhost_err_" + std::to_string(getpid());
    std::string command = std::string("'") + VORLAN_BUILD_DIR + "/bin/vexhost' --sim";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " </dev/null >'" + outPath + "' 2>'" + errPath + "'";
    int raw = std::system(command.c_str());
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(outPath), slurp(errPath)};
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return outcome;
}

TEST(Vexhost, ExitStatusTellsTheKindOfAnswer) {
    struct {
        std::vector<std::string> args;
        int status;
        const char* inOutput;
    } cases[] = {
        {{"version"}, 0, "diagVersion 8.2.0.3058A"},
        {{"--xml", "version"}, 0, "<diagVersion>8.2.0.3058A</diagVersion>"},
        {{"send", "<bogus/>"}, 3, "Invalid Command"},
        {{"send", "<runTest"}, 3, "Malformed XML"},
        {{"frobnicate"}, 2, ""},
        {{"run", "rack0"}, 2, ""},
        {{"--component", "/no/such/libvorlan.so", "version"}, 4, ""},
        {{"run", "nodevice", "notest"}, 1, "Device not found"},
    };
    for (const auto& c : cases) {
        Outcome outcome = RunVexhost(c.args);
        EXPECT_EQ(outcome.status, c.status) << c.args.front() << "\n" << outcome.err;
        EXPECT_NE(outcome.out.find(c.inOutput), std::string::npos) << outcome.out;
    }
}

TEST(Vexhost, StateFileCarriesTheDiscoveredRackToTheNextRun) {
    const std::string state = ::testing::TempDir() + "/vexhost_state_" + std::to_string(getpid());
    Outcome id = RunVexhost({"--state", state, "id"});
    ASSERT_EQ(id.status, 0) << id.err;
    EXPECT_NE(id.out.find("rack0"), std::string::npos) << id.out;
    EXPECT_EQ(access(state.c_str(), F_OK), 0);
    // No discovery this time: the device comes from the state file.
    Outcome run = RunVexhost(
        {"--state", state, "--xml", "send", "<cancelTest device=\"rack0\" test=\"UIDTest\"/>"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("status=\"Success\""), std::string::npos) << run.out;
    unlink(state.c_str());
}

TEST(Vexhost, APromptWithoutAnAnswerFailsTheRunInsteadOfWaiting) {
    Outcome outcome = RunVexhost({"run", "rack0", "UIDTest", "--retries", "0"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("vexhost: no answer left for prompt:"), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.out.find("failed"), std::string::npos) << outcome.out;
}

}  // namespace
