/*
 * Checks prompt answering and option parsing by calling them directly, then checks the same
 * behaviour from outside by running the program on a simulated rack. The direct tests are mostly
 * tables of input and expected result. The runs at the end look at the exit status and at the
 * wording on standard output and standard error, so a changed message fails them.
 */
#include <gtest/gtest.h>

#include "session/prompt_answerer.h"
#include "shell/options.h"
#include "vexhost_runner.h"

namespace {

// The value sent back counts from zero while the typed number counts from one: "2" and "no" both
// give "1", the second option. Blanks around a caption are dropped, so " Yes " gives "0". Numbers
// outside the options, here "0" and "3", do not fit. A button prompt without options takes an
// empty answer and gives "0".
TEST(PromptAnswers, NumbersCountFromOneCaptionsIgnoreCaseTextIsKept) {
    XmlObject choice(
        "<diagPrompt type=\"button\">Lit?<option caption=\"Yes\"/><option "
        "caption=\"No\"/></diagPrompt>");
    XmlObject text("<diagPrompt type=\"text\">Serial?</diagPrompt>");
    XmlObject acknowledge("<diagPrompt type=\"button\">Press the button</diagPrompt>");
    struct {
        // Refers to the prompts declared above, which must therefore outlive the table.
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
        // The value is compared only for answers that fit; the empty strings in the other rows are
        // placeholders.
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
    // The three calls depend on their order. The first uses "2" and replies with value 1, the
    // second gets "nonsense", which matches no option, and the third finds the list used up. The
    // last two give the same reply, and the captured text is searched only after both.
    EXPECT_EQ(answerer.Answer(choice), "<diagPromptReply value=\"1\"/>");
    EXPECT_EQ(answerer.Answer(choice), kNoAnswerReply);
    EXPECT_EQ(answerer.Answer(choice), kNoAnswerReply);
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(stderrText.find("vexhost: no answer left for prompt: Lit?"), std::string::npos)
        << stderrText;
}

// Command options of "run" as the program declares them.
const std::vector<CommandOption> kRunOptions = {{"retries", true}, {"loop", true}};

// Returns the problem text, empty when the arguments parse. The lookup hands out pointers, so the
// empty list is static to outlive the call.
std::string Parse(const std::vector<std::string>& args, Options& options) {
    static const std::vector<CommandOption> kNone;
    return ParseOptions(args, options, [](const std::string& name) {
        return name == "run" ? &kRunOptions : &kNone;
    });
}

// Mixes both ways of giving a value, "--format=json" and "--state s.bin", with short flags on
// either side of the command. The escaped comma keeps "a,b" one answer, and "a=b" stays a plain
// argument because it has no leading dash.
TEST(CommandLine, GlobalOptionsBeforeAndAfterTheCommandCommandOptionsAfterIt) {
    Options options;
    EXPECT_EQ(Parse({"-q", "--format=json", "run", "--state", "s.bin", "rack0", "t", "--retries",
                     "2", "-v", "--answers=1,a\\,b", "--sim=rack.xml", "a=b"},
                    options),
              "");
    EXPECT_TRUE(options.quiet);
    EXPECT_EQ(options.format, OutputFormat::kJson);
    EXPECT_EQ(options.statePath, "s.bin");
    EXPECT_TRUE(options.verbose);
    EXPECT_EQ(options.simModel, "rack.xml");
    EXPECT_EQ(options.answers, (std::vector<std::string>{"1", "a,b"}));
    EXPECT_EQ(options.command, "run");
    EXPECT_EQ(options.commandOptions,
              (std::vector<std::pair<std::string, std::string>>{{"retries", "2"}}));
    EXPECT_EQ(options.arguments, (std::vector<std::string>{"rack0", "t", "a=b"}));
}

TEST(CommandLine, ProblemsAreToldInGetoptsWords) {
    struct {
        std::vector<std::string> args;
        const char* problem;
    } cases[] = {
        {{"--bogus", "id"}, "unrecognized option '--bogus'"},
        {{"-x", "id"}, "invalid option -- 'x'"},
        {{"--state"}, "option '--state' requires an argument"},
        {{"run", "rack0", "t", "--retries"}, "option '--retries' requires an argument"},
        // A command's option belongs to that command only.
        {{"id", "--retries", "2"}, "unrecognized option '--retries'"},
        {{"--format=html", "id"}, "invalid argument 'html' for '--format'"},
    };
    for (const auto& c : cases) {
        Options options;
        // rfind from position 0 finds the text only at the very start, so this is a prefix check
        // and whatever follows the problem is left open.
        EXPECT_EQ(Parse(c.args, options).rfind(c.problem, 0), 0u) << c.problem;
    }
}

TEST(CommandLine, AnswerListsKeepEscapedCommas) {
    // After C++ unescaping the list reads Yes,SN\,42,a\\b, where a backslash keeps the next
    // character as it is: three items, the last with one backslash. An empty text gives no items,
    // but a trailing comma gives one empty item at the end.
    EXPECT_EQ(SplitList("Yes,SN\\,42,a\\\\b"), (std::vector<std::string>{"Yes", "SN,42", "a\\b"}));
    EXPECT_EQ(SplitList(""), std::vector<std::string>{});
    EXPECT_EQ(SplitList("a,"), (std::vector<std::string>{"a", ""}));
}

TEST(Vexhost, APromptWithoutAnAnswerGetsNoReplyAndFailsTheRun) {
    // No answers are passed and the child's standard input is /dev/null, so nothing can answer the
    // prompt.
    Outcome outcome = RunSim({"run", "rack0", "UIDTest", "--retries", "0"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("vexhost: no answer left for prompt:"), std::string::npos)
        << outcome.err;
    // No reply at all, not a text the component cannot read.
    EXPECT_NE(outcome.out.find("Prompt was not answered"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("Malformed XML"), std::string::npos) << outcome.out;
}

// An answer that no prompt took is told, so a test that asks nothing (serialNumberFormatTest
// reads the serial number itself) is not taken to have checked what was typed.
TEST(Vexhost, AnswersNoPromptTookAreTold) {
    // The second and third rows show that UIDTest takes three answers here: of five, "1" and "2"
    // are left over and listed with a comma and a blank between them; of exactly three, none is.
    // The last row shows that -q silences the notice.
    const std::string notice = "vexhost: unused answers (no prompt asked for them): ";
    struct {
        std::vector<std::string> args;
        const char* unused;  // null: no notice
    } cases[] = {
        {{"run", "rack0", "serialNumberFormatTest", "--answers", "KB4102X7Q"}, "KB4102X7Q\n"},
        {{"run", "rack0", "UIDTest", "--retries", "0", "--answers", "OK,Yes,OK,1,2"}, "1, 2\n"},
        {{"run", "rack0", "UIDTest", "--retries", "0", "--answers", "OK,Yes,OK"}, nullptr},
        {{"-q", "run", "rack0", "serialNumberFormatTest", "--answers", "KB4102X7Q"}, nullptr},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunSim(c.args);
        // Leftover answers do not change the exit status.
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const size_t at = outcome.err.find(notice);
        // The expected text must be everything after the notice, so nothing may follow it on
        // standard error. If the notice is missing, the whole output is compared instead, and the
        // mismatch shows it.
        if (c.unused == nullptr)
            EXPECT_EQ(at, std::string::npos) << outcome.err;
        else
            EXPECT_EQ(outcome.err.substr(at == std::string::npos ? 0 : at + notice.size()),
                      c.unused)
                << outcome.err;
    }
}

}  // namespace
