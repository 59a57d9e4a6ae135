// vexhost follows the conventions technicians know from GNU tools and IPMI utilities.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "vexhost_runner.h"

namespace {

const std::string kFaultsRack = std::string(VORLAN_SOURCE_DIR) + "/examples/racks/faults.xml";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// RunSim puts --sim in front, so the bad option is met among the global ones. Both streams are
// compared whole, so one extra notice would fail the test too.
TEST(Conventions, AnUnknownOptionIsToldTheGnuWay) {
    const Outcome outcome = RunSim({"--bogus", "id"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err,
              "vexhost: unrecognized option '--bogus'\n"
              "Try 'vexhost --help' for more information.\n");
    EXPECT_EQ(outcome.out, "");
}

// The options stand between the test's name and its parameter, so parsing has to go on past the
// first plain argument and still hand chassisNo=0 to the test.
TEST(Conventions, GlobalOptionsAfterTheCommandKeepWorking) {
    const Outcome outcome =
        RunSim({"run", "rack0", "chassisPowerZoneTest", "--retries", "2", "-v", "chassisNo=0"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(Has(outcome.err, "event: Test Started")) << outcome.err;
}

TEST(Conventions, VersionNamesTheProgramAndTheComponent) {
    for (const char* option : {"--version", "-V"}) {
        const Outcome outcome = RunSim({option});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // Searching backwards from position 0 can match only there, so this is a prefix check: 0
        // when the output begins with the text, npos otherwise.
        EXPECT_EQ(outcome.out.rfind("vexhost 8.2.0\ndiagVersion 8.2.0.3058A\n", 0), 0u)
            << outcome.out;
    }
}

TEST(Conventions, EachCommandHasItsOwnHelp) {
    const Outcome asOption = RunSim({"run", "--help"});
    const Outcome asCommand = RunSim({"help", "run"});
    EXPECT_EQ(asOption.status, 0);
    EXPECT_EQ(asOption.out.rfind("usage: vexhost [options] run DEVICE TEST", 0), 0u)
        << asOption.out;
    // Both spellings have to print the same text, so checking the usage line of one covers the
    // other.
    EXPECT_EQ(asCommand.out, asOption.out);
    EXPECT_EQ(RunSim({"help", "frobnicate"}).status, 2);
}

TEST(Conventions, QuietLeavesTheAnswerOnly) {
    // Two notices without -q: the state file holds no device, the file parameter names no file.
    const std::string state = FreshFolder("quiet") + "/state.bin";
    ASSERT_EQ(RunSim({"--state", state, "catalog"}).status, 0);
    const std::vector<std::string> args = {"--state",
                                           state,
                                           "run",
                                           "rack0",
                                           "firmwareValidationTest",
                                           "firmwareFileName=/nonexistent/list.xml"};
    // This run is the control: if it had nothing to say on standard error, the silence of the
    // quiet run below would prove nothing.
    EXPECT_NE(RunSim(args).err, "");
    std::vector<std::string> quiet = {"-q"};
    // The same arguments follow -q, so the option is the only difference on the command line.
    quiet.insert(quiet.end(), args.begin(), args.end());
    const Outcome outcome = RunSim(quiet);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(Has(outcome.out, "rack0 firmwareValidationTest: ")) << outcome.out;
}

TEST(Conventions, TheComponentsDebugLinesOnlyWhenAskedRealErrorsAlways) {
    const Outcome plain = RunSim({"id"});
    EXPECT_FALSE(Has(plain.err, "tempBuf = ")) << plain.err;
    EXPECT_FALSE(Has(plain.err, "(size = ")) << plain.err;
    EXPECT_FALSE(Has(plain.out, "tempBuf = "));
    for (const char* option : {"-v", "--debug"}) {
        const Outcome asked = RunSim({option, "id"});
        EXPECT_TRUE(Has(asked.err, "tempBuf = LoadBalance Master")) << option;
        // The size is the length of the word: Master has 6 letters.
        EXPECT_TRUE(Has(asked.err, "test = Master (size = 6)")) << option;
    }
    // Run without -v on a rack with faults: the genuine error has to come through while the debug
    // lines stay hidden, so silencing the component altogether would fail here.
    const Outcome faulty = RunSim({"--sim=" + kFaultsRack, "id"});
    EXPECT_TRUE(Has(faulty.err, "Error getting kestol information")) << faulty.err;
    EXPECT_FALSE(Has(faulty.err, "tempBuf = ")) << faulty.err;
}

TEST(Conventions, CatalogDescribesParametersAndMarksPromptingTests) {
    const Outcome outcome = RunSim({"catalog"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    for (const char* part : {
             "  RackLEDTest                  Led Test  [prompts the operator]\n",
             "      LedSelection (enum PowerZoneUp|PowerZoneDown|UidLed, default UidLed)  LED "
             "Selection\n          Identifies which LED to use.\n",
             "      chassisPowerZone (int 0..4, default 1)  Controller Power Zone Setting\n",
         })
        EXPECT_TRUE(Has(outcome.out, part)) << part << "\n" << outcome.out;
    // Without this check a catalog that marked every test as prompting would pass the loop above.
    EXPECT_FALSE(Has(outcome.out, "chassisPowerZoneTest         Zone Settings Test  [prompts"));
}

// The C++ literal holds one backslash before the comma, and no shell touches it. The program must
// read one answer, NX1A0012,X, and not the two answers NX1A0012 and X.
TEST(Conventions, AnEscapedCommaStaysInsideATextAnswer) {
    const Outcome outcome = RunSim(
        {"--answers", "NX1A0012\\,X", "run", "rack0", "VerifyUpdateFruTest", "--retries", "0"});
    EXPECT_TRUE(Has(outcome.out, "Expected serial number NX1A0012,X but read")) << outcome.out;
}

// The program on a terminal (all three streams on a pseudo-terminal) with that TERM.
std::string OnTerminal(const std::string& term, const std::vector<std::string>& args) {
    int master = -1;
    const std::string program = std::string(VORLAN_BUILD_DIR) + "/bin/vexhost";
    // The child continues with 0 here and has the terminal as its standard streams; the parent
    // gets the child's id and reads what the terminal shows through master.
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        setenv("TERM", term.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers that the
        // child inherited from the test process.
        _exit(127);
    }
    std::string text;
    char buffer[4096];
    ssize_t got;
    // Reading goes on until the child's side is closed, which Linux reports on a pseudo-terminal
    // as an error (EIO) and not as end of file, so both end the loop. It has to come before
    // waitpid: a child with more output than the terminal buffers would block, and the wait would
    // never return.
    while ((got = read(master, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(master);
    waitpid(child, nullptr, 0);
    return text;
}

TEST(Conventions, StatusAndProgressLinesOnATerminalButNoEscapesOnADumbOne) {
    const std::vector<std::string> args = {"--sim", "run", "rack0", "chassisPowerZoneTest"};
    const std::string fancy = OnTerminal("xterm", args);
    // The status line while the rack is discovered, then the redrawn progress bar.
    EXPECT_TRUE(Has(fancy, "vexhost: discovering the rack ...\r\033[K")) << fancy;
    // The carriage return goes back to the start of the line and ESC [K erases it, so each bar
    // replaces the text before it.
    EXPECT_TRUE(Has(fancy, "\r\033[K[##############################] 100%")) << fancy;
    const std::string dumb = OnTerminal("dumb", args);
    // Not one escape byte may reach a dumb terminal, yet the result line still has to be there.
    EXPECT_FALSE(Has(dumb, "\033")) << dumb;
    EXPECT_TRUE(Has(dumb, "chassisPowerZoneTest: passed")) << dumb;
    // Standard error into a pipe, whatever TERM says.
    const Outcome piped =
        RunVexhost({{"-v", "--sim", "run", "rack0", "chassisPowerZoneTest"}, {"TERM=xterm"}, {}});
    // TERM promises a capable terminal, but the pipe has to win: progress then comes as plain
    // text.
    EXPECT_FALSE(Has(piped.err, "\033")) << piped.err;
    EXPECT_TRUE(Has(piped.err, "progress: 100% passed")) << piped.err;
}

}  // namespace
