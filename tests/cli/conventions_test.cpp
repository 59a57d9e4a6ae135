// vexhost follows the conventions technicians know from GNU tools and IPMI utilities.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "vexhost_runner.h"

namespace {

// Runs the built vexhost program and checks what its user meets: error wording, help, the version,
// and which lines go to standard output or standard error. RunSim works against a simulated rack
// and returns status, output and errors separately. Has looks for a fragment, while whole-string
// comparisons are used where nothing else may be printed. OnTerminal instead gets one merged text,
// because there the three streams are the same pseudo-terminal.
const std::string kFaultsRack = std::string(VORLAN_SOURCE_DIR) + "/examples/racks/faults.xml";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Conventions, AnUnknownOptionIsToldTheGnuWay) {
    const Outcome outcome = RunSim({"--bogus", "id"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err,
              "vexhost: unrecognized option '--bogus'\n"
              "Try 'vexhost --help' for more information.\n");
    EXPECT_EQ(outcome.out, "");
}

TEST(Conventions, GlobalOptionsAfterTheCommandKeepWorking) {
    // Both options stand between the test's name and its parameter, so they have to be picked out
    // from among the command's own arguments.
    const Outcome outcome =
        RunSim({"run", "rack0", "chassisPowerZoneTest", "--retries", "2", "-v", "chassisNo=0"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(Has(outcome.err, "event: Test Started")) << outcome.err;
}

TEST(Conventions, VersionNamesTheProgramAndTheComponent) {
    for (const char* option : {"--version", "-V"}) {
        const Outcome outcome = RunSim({option});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // rfind with position 0 can match only at the very start, so this is a "starts with" check
        // that leaves any further lines free.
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
    EXPECT_EQ(asCommand.out, asOption.out);
    EXPECT_EQ(RunSim({"help", "frobnicate"}).status, 2);
}

// -q silences notices, never a warning that changes what the result means.
TEST(Conventions, QuietLeavesTheAnswerAndWhatChangesItsMeaning) {
    const std::string state = FreshFolder("quiet") + "/state.bin";
    // The catalog run leaves a state file without a device, so the quiet run below has to discover
    // the rack and has a notice to hold back.
    ASSERT_EQ(RunSim({"--state", state, "catalog"}).status, 0);
    const std::string fileWarning =
        "vexhost: warning: firmwareFileName: nothere.xml: No such file or directory; the test "
        "runs as if it named no file\n";
    // The answers 1, 2, 1 are taken as OK, No, OK and all go to try 1, which does not pass. The
    // first prompt of try 2 then finds none left, and the run ends with status 1.
    const std::string ranOut =
        "vexhost: no answer left for prompt: Press the UID button on the back of the power "
        "enclosure (try #2)\n"
        "vexhost: the answers ran out on try 2; try 1 did not pass with these answers:\n"
        "  Press the UID button on the back of the power enclosure -> OK\n"
        "  Did the UID LED light up? -> No\n"
        "  Press the UID button on the back of the power enclosure -> OK\n";
    struct {
        std::vector<std::string> args;
        const char* test;
        int status;
        std::string quietErr;  // all of standard error under -q
    } cases[] = {
        {{"--state", state, "run", "rack0", "firmwareValidationTest",
          "firmwareFileName=nothere.xml"},
         "firmwareValidationTest",
         0,
         fileWarning},
        {{"--answers", "1,2,1", "run", "rack0", "UIDTest"}, "UIDTest", 1, ranOut},
    };
    for (const auto& c : cases) {
        std::vector<std::string> quiet = {"-q"};
        quiet.insert(quiet.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunSim(quiet);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        // Compared whole, so a notice that slips through under -q fails the case just as a lost
        // warning does.
        EXPECT_EQ(outcome.err, c.quietErr);
        EXPECT_TRUE(Has(outcome.out, std::string("rack0 ") + c.test)) << outcome.out;
    }
    // Without -q the same run also tells that the state file held no device (a notice).
    const std::string fresh = FreshFolder("quiet-notice") + "/state.bin";
    // A run saves the rack it discovers, so the first state file may hold a device by now; the
    // notice needs a file that has none.
    ASSERT_EQ(RunSim({"--state", fresh, "catalog"}).status, 0);
    const Outcome told = RunSim({"--state", fresh, "run", "rack0", "firmwareValidationTest",
                                 "firmwareFileName=nothere.xml"});
    EXPECT_EQ(told.err,
              fileWarning + "vexhost: the state file holds no such device; discovering\n");
}

// The component's topology debug lines and its lines about an unanswering management
// processor only when asked for, in every output format; what the latter mean is said in
// vexhost's words, unless -q.
TEST(Conventions, TheComponentsDebugLinesOnlyWhenAsked) {
    const std::string faulty = "--sim=" + kFaultsRack;
    const char* const notice =
        "vexhost: the management processor of this server's chassis did not answer; the rack's "
        "report leaves that chassis out\n";
    // The two flags vary independently: -v or --debug brings the component's lines, and -q removes
    // only vexhost's notice, so "--debug -q" shows the first without the second. The last case
    // uses the default rack, where the processor answers and neither appears.
    struct {
        std::vector<std::string> args;
        bool componentLines;
        bool notice;
    } cases[] = {
        {{faulty, "id"}, false, true},
        {{faulty, "-q", "id"}, false, false},
        {{faulty, "-q", "--format=prometheus", "id"}, false, false},
        {{faulty, "--format=json", "id"}, false, true},
        {{faulty, "-v", "id"}, true, true},
        {{faulty, "--debug", "-q", "id"}, true, false},
        {{"id"}, false, false},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunSim(c.args);
        SCOPED_TRACE(c.args.front() + " ... " + c.args.back());
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // Has is compared with the flag, so each line must be there when asked for and absent
        // otherwise.
        for (const char* line :
             {"Error getting kestol information\n", "error getting NET function.\n",
              "tempBuf = LoadBalance Master", "test = Master (size = 6)\n"})
            EXPECT_EQ(Has(outcome.err, line), c.componentLines) << outcome.err;
        EXPECT_EQ(Has(outcome.err, notice), c.notice) << outcome.err;
        EXPECT_FALSE(Has(outcome.out, "kestol")) << outcome.out;
    }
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
    // The spaces follow the catalog's column padding and have to change together with that layout.
    EXPECT_FALSE(Has(outcome.out, "chassisPowerZoneTest         Zone Settings Test  [prompts"));
}

TEST(Conventions, AnEscapedCommaStaysInsideATextAnswer) {
    // An unescaped comma separates answers, as in "1,2,1". The C++ literal "\\," reaches the
    // program as a backslash and a comma, so the test gets the single answer NX1A0012,X.
    const Outcome outcome = RunSim(
        {"--answers", "NX1A0012\\,X", "run", "rack0", "VerifyUpdateFruTest", "--retries", "0"});
    EXPECT_TRUE(Has(outcome.out, "Expected serial number NX1A0012,X but read")) << outcome.out;
}

// The program on a terminal (all three streams on a pseudo-terminal) with that TERM.
std::string OnTerminal(const std::string& term, const std::vector<std::string>& args) {
    int master = -1;
    const std::string program = std::string(VORLAN_BUILD_DIR) + "/bin/vexhost";
    // The child gets the terminal side as its standard input, output and error; the parent keeps
    // the master side and reads there whatever the child prints.
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        setenv("TERM", term.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, which would otherwise run or be flushed twice.
        _exit(127);
    }
    std::string text;
    char buffer[4096];
    ssize_t got;
    // Reads until the child has closed its side, which Linux reports as an error (EIO) rather than
    // as end of file; either one ends the loop. Waiting for the child before reading could hang,
    // since it blocks once the terminal's buffer is full.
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
    // "\r\033[K" returns to the first column and clears the line, so the bar is redrawn in place.
    // The expected text spans no line end, because a terminal by default turns "\n" into "\r\n".
    EXPECT_TRUE(Has(fancy, "\r\033[K[##############################] 100%")) << fancy;
    const std::string dumb = OnTerminal("dumb", args);
    EXPECT_FALSE(Has(dumb, "\033")) << dumb;
    EXPECT_TRUE(Has(dumb, "chassisPowerZoneTest: passed")) << dumb;
    // Standard error into a pipe, whatever TERM says.
    const Outcome piped =
        RunVexhost({{"-v", "--sim", "run", "rack0", "chassisPowerZoneTest"}, {"TERM=xterm"}, {}});
    EXPECT_FALSE(Has(piped.err, "\033")) << piped.err;
    EXPECT_TRUE(Has(piped.err, "progress: 100% passed")) << piped.err;
}

}  // namespace
