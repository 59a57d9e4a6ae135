// The host program's language: chosen only by --lang or VEXHOST_LANG, never by the locale;
// it changes the texts an operator reads and nothing a script relies on (the answer on
// standard output, the exit status), and answers may name options in either language.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the built program on the simulator with extra environment settings ("NAME=VALUE ...")
// and the given arguments (already quoted where needed); standard input is /dev/null.
Outcome RunVexhost(const std::string& environment, const std::string& args) {
    const std::string base = ::testing::TempDir() + "/vexhost_language_" + std::to_string(getpid());
    const std::string command = "env -u VEXHOST_LANG " + environment + " '" + VORLAN_BUILD_DIR +
                                "/bin/vexhost' --sim " + args + " </dev/null >'" + base +
                                ".out' 2>'" + base + ".err'";
    const int raw = std::system(command.c_str());
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(base + ".out"),
                    slurp(base + ".err")};
    unlink((base + ".out").c_str());
    unlink((base + ".err").c_str());
    return outcome;
}

bool Has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

TEST(VexhostLanguage, ChosenByOptionOrVariableOnly) {
    const std::string run = "-v --answers OK,Yes,OK run rack0 UIDTest --retries 0";
    const Outcome english = RunVexhost("", run);
    ASSERT_EQ(english.status, 0) << english.err;
    ASSERT_TRUE(Has(english.err, "event: Test Started")) << english.err;
    const struct {
        const char* environment;
        const char* option;
        bool german;
    } cases[] = {
        {"", "--lang de", true},
        {"", "--lang=de_DE.UTF-8", true},
        {"VEXHOST_LANG=de_DE", "", true},
        {"VEXHOST_LANG=de", "--lang en", false},
        {"LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LANGUAGE=de", "", false},
        {"", "--lang xx_YY", false},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunVexhost(c.environment, std::string(c.option) + " " + run);
        const std::string label = std::string(c.environment) + " " + c.option;
        EXPECT_EQ(outcome.status, english.status) << label << "\n" << outcome.err;
        EXPECT_EQ(outcome.out, english.out) << label;
        EXPECT_EQ(Has(outcome.err, "Ereignis: Test gestartet"), c.german) << label << outcome.err;
        EXPECT_EQ(Has(outcome.err, "Test fordert Bedienereingabe an"), c.german) << label;
    }
}

TEST(VexhostLanguage, AnswersNameOptionsInEitherLanguage) {
    const struct {
        const char* answers;
        int status;
    } cases[] = {
        {"OK,Yes,OK", 0}, {"ok,ja,ok", 0}, {"1,1,1", 0}, {"OK,No,OK", 1}, {"OK,Nein,OK", 1},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunVexhost(
            "", std::string("--lang de --answers ") + c.answers + " run rack0 UIDTest --retries 0");
        EXPECT_EQ(outcome.status, c.status) << c.answers << "\n" << outcome.err;
        EXPECT_FALSE(Has(outcome.err, "passt nicht")) << c.answers << "\n" << outcome.err;
    }
    const Outcome wrong =
        RunVexhost("", "--lang de --answers OK,Vielleicht run rack0 UIDTest --retries 0");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(Has(wrong.err, "keine Option namens \"Vielleicht\"; die Optionen sind Ja, Nein"))
        << wrong.err;
}

TEST(VexhostLanguage, UsageErrorsKeepTheirStatus) {
    const Outcome german = RunVexhost("", "--lang de frobnicate");
    const Outcome english = RunVexhost("", "frobnicate");
    EXPECT_EQ(german.status, 2);
    EXPECT_EQ(english.status, 2);
    EXPECT_TRUE(Has(german.err, "vexhost: unbekannter Befehl frobnicate")) << german.err;
    EXPECT_TRUE(Has(english.err, "vexhost: unknown command frobnicate")) << english.err;
}

}  // namespace
