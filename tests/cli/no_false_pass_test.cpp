// vexhost never reports a pass that is not one and never hides a failure: exit statuses,
// refused typos, unreachable racks, gaps in the rack, state files, prompts.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>

#include "vexhost_runner.h"

namespace {

// Runs vexhost as a child process and holds its exit status against what it printed, so that
// neither a failure shown as a pass nor a pass without a test gets by. The cases are mostly tables
// of arguments with the expected status and text fragments. The state file tests chain several
// runs over one file: an earlier run writes what a later one restores, so their order matters. A
// restored rack is recognised by the word "discovering" missing from standard error.
const std::string kSimulator = std::string(VORLAN_BUILD_DIR) + "/lib/libxrbipmb.so";
const std::string kFaultsRack = std::string(VORLAN_SOURCE_DIR) + "/examples/racks/faults.xml";

// An empty part is found in any text, so a table entry of "" makes no demand on that stream.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ExitStatus, EachKindOfOutcomeHasItsOwnStatus) {
    const std::string missingModel = "--sim=/nonexistent/rack.xml";
    // One row for each kind of outcome, from a plain success to an unknown device or test. The
    // fragment stands on the stream where that outcome is told: test results and the component's
    // own replies on standard output, vexhost's complaints on standard error.
    struct {
        std::vector<std::string> args;
        int status;
        const char* inOut;
        const char* inErr;
    } cases[] = {
        {{"version"}, 0, "diagVersion 8.2.0.3058A", ""},
        {{"run", "rack0", "chassisPowerZoneTest"}, 0, "passed", ""},
        {{"run", "rack0", "chassisPowerZoneTest", "chassisNo=1"}, 1, "failed", ""},
        {{"frobnicate"}, 2, "", "unknown command"},
        {{"run", "rack0"}, 2, "", "usage:"},
        {{"send", "<bogus/>"}, 3, "Invalid Command", ""},
        {{"--component", "/no/such/libvorlan.so", "version"}, 4, "", "cannot load"},
        {{missingModel, "id"}, 6, "", "rack discovery failed: Failure starting xrbriis dispatch"},
        {{"run", "nodevice", "UIDTest"}, 7, "", "unknown device nodevice; the devices are rack0"},
        {{"run", "rack0", "noTest"}, 7, "", "unknown test noTest of device rack0"},
    };
    for (const auto& c : cases) {
        Invocation invocation;
        invocation.args = c.args;
        // Rows that name their own rack model already start with --sim=...; all others get the
        // plain option put in front, including the one that begins with --component.
        if (c.args.front().rfind("--sim", 0) != 0)
            invocation.args.insert(invocation.args.begin(), "--sim");
        const Outcome outcome = RunVexhost(invocation);
        EXPECT_EQ(outcome.status, c.status) << c.args.back() << "\n" << outcome.err;
        EXPECT_TRUE(Has(outcome.out, c.inOut)) << outcome.out;
        EXPECT_TRUE(Has(outcome.err, c.inErr)) << outcome.err;
        // The row's empty inOut would accept any output, so the demand that an unknown device or
        // test prints nothing there needs its own check.
        if (c.status == 7) {
            EXPECT_EQ(outcome.out, "");
        }
    }
}

// Ctrl-C during the run: the test is canceled, and says so in its status.
TEST(ExitStatus, ACanceledRunHasItsOwnStatus) {
    const std::string state = FreshFolder("cancel") + "/state.bin";
    // Saves the discovered rack without the slow bus setting, so that the run below can start its
    // test straight from the file.
    ASSERT_EQ(RunSim({"--state", state, "id"}).status, 0);
    Invocation invocation;
    // A slow bus (restored from the state file, so no slow discovery) keeps the test busy;
    // its only try, which fails on this chassis, ends as canceled.
    invocation.env = {"XRBIPMB_BUS_KBPS=5"};
    invocation.args = {"--sim",     "-v",    "--state",           state,
                       "run",       "rack0", "NoFaultsFoundTest", "chassisNo=2",
                       "--retries", "0"};
    bool sent = false;
    // Waits for the test's start, so that the signal meets a running test and not the start of the
    // program. The flag limits it to one signal however often the callback runs, and the
    // ASSERT_TRUE below tells a run whose start was never seen from one with a wrong status.
    invocation.onStderr = [&sent](const std::string& err, pid_t child) {
        if (!sent && Has(err, "event: Test Started")) {
            kill(child, SIGINT);
            sent = true;
        }
    };
    const Outcome outcome = RunVexhost(invocation);
    ASSERT_TRUE(sent) << outcome.err;
    EXPECT_EQ(outcome.status, 5) << outcome.err;
    EXPECT_TRUE(Has(outcome.out, "canceled")) << outcome.out;
}

// The table in --help is the one in the README.
TEST(ExitStatus, HelpAndReadmeShowTheSameTable) {
    const Outcome help = RunVexhost({{"--help"}, {}, {}});
    ASSERT_EQ(help.status, 0);
    const std::string readme = ReadFile(std::string(VORLAN_SOURCE_DIR) + "/README.md");
    // Both tables become lists of status and text. regex_match has to fit the whole line, so
    // headings, separators and other prose drop out. The match refers into line, which is why its
    // groups are copied before the next getline overwrites it.
    std::vector<std::pair<int, std::string>> fromHelp, fromReadme;
    std::smatch match;
    std::istringstream helpLines(help.out.substr(help.out.find("Exit status:")));
    for (std::string line; std::getline(helpLines, line);)
        if (std::regex_match(line, match, std::regex(R"(  (\d)  (.+))")))
            fromHelp.emplace_back(std::stoi(match[1]), match[2]);
    std::istringstream readmeLines(readme);
    for (std::string line; std::getline(readmeLines, line);)
        if (std::regex_match(line, match, std::regex(R"(\| (\d) \| (.+) \|)")))
            fromReadme.emplace_back(std::stoi(match[1]), match[2]);
    // Two empty lists would be equal as well, so the count makes sure that the table was found at
    // all; a status added to the table changes this number.
    EXPECT_EQ(fromHelp.size(), 10u) << help.out;
    EXPECT_EQ(fromHelp, fromReadme);
}

TEST(AccessLibrary, TheSimulatorIsUsedOnlyWhenAskedFor) {
    // With a library installed at the default path, the runs below would load it instead of
    // reporting it as missing.
    struct stat info;
    if (stat("/usr/lib/libxrbipmb.so", &info) == 0)
        GTEST_SKIP() << "an access library is installed";
    const Outcome missing = RunVexhost({{"id"}, {"XRBIPMB_LIBRARY"}, {}});
    EXPECT_EQ(missing.status, 6);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(Has(missing.err, "access library unusable: /usr/lib/libxrbipmb.so")) << missing.err;
    EXPECT_TRUE(Has(missing.err, "--sim")) << missing.err;
    // A run needs the rack as well, so it must end with the same status as id and may not fall
    // back to the simulator.
    const Outcome run = RunVexhost({{"run", "rack0", "UIDTest"}, {"XRBIPMB_LIBRARY"}, {}});
    EXPECT_EQ(run.status, 6);
    // Naming the simulator is asking for it.
    const Outcome named = RunVexhost({{"id"}, {"XRBIPMB_LIBRARY=" + kSimulator}, {}});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(Has(named.out, "Lab Rack 07")) << named.out;
}

TEST(Run, AnUnknownParameterIsRefusedWithTheNearestNameAndTheTestsParameters) {
    // The three typos differ in kind: a letter left out, wrong case only, and a name cut short.
    // The listed text is a parameter line of the same test, so the message has to show the test's
    // parameters beside the guess.
    struct {
        std::vector<std::string> args;
        const char* nearest;
        const char* listed;
    } cases[] = {
        {{"chassisPowerZoneTest", "chasisNo=1"},
         "did you mean chassisNo?",
         "chassisPowerZone (int 0..4, default 1)  Controller Power Zone Setting"},
        {{"RackLEDTest", "ledselection=UidLed"},
         "did you mean LedSelection?",
         "LedSelection (enum PowerZoneUp|PowerZoneDown|UidLed, default UidLed)"},
        {{"firmwareValidationTest", "chassisNo=0", "firmwareFile=x"},
         "did you mean firmwareFileName?",
         "chassisCntlrFWRev (string, default 2.10)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"run", "rack0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunSim(args);
        EXPECT_EQ(outcome.status, 2) << outcome.err;
        EXPECT_TRUE(Has(outcome.err, c.nearest)) << outcome.err;
        EXPECT_TRUE(Has(outcome.err, c.listed)) << outcome.err;
        // A mistyped name must stop the run; carried on with the default value, the test could
        // pass on a chassis nobody asked for.
        EXPECT_FALSE(Has(outcome.out, "passed")) << outcome.out;
    }
}

// Values are checked against the catalogue as names are: a refused value is a usage error
// naming parameter, value and what is allowed, never a failed run that looks like a fault.
TEST(Run, AValueTheTestRefusesIsAUsageErrorThatNamesIt) {
    // The limits belong to the test, not to the parameter's name: chassisNo ends at 10 for
    // chassisPowerZoneTest and at 11 for serialNumberFormatTest. Hexadecimal is read, so 0xc is 12
    // and one too many there. 99999999999 does not fit a 32-bit integer and must be refused rather
    // than wrapped into the range. Retries are checked alike whether given as --retries or as a
    // parameter, though the message names them differently.
    struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"chassisPowerZoneTest", "chassisNo=11"},
         "invalid value '11' for parameter chassisNo of test chassisPowerZoneTest; allowed: a "
         "whole number from 0 to 10"},
        {{"serialNumberFormatTest", "chassisNo=0xc"},
         "chassisNo of test serialNumberFormatTest; "
         "allowed: a whole number from 0 to 11"},
        {{"chassisPowerZoneTest", "chassisNo=-1"}, "invalid value '-1' for parameter chassisNo"},
        {{"chassisPowerZoneTest", "chassisNo=00"}, "from 0 to 10, zero written as 0"},
        {{"chassisPowerZoneTest", "chassisNo=99999999999"},
         "'99999999999' for parameter chassisNo"},
        {{"chassisPowerZoneTest", "chassisPowerZone=5"},
         "chassisPowerZone of test "
         "chassisPowerZoneTest; allowed: a whole "
         "number from 0 to 4"},
        {{"RackLEDTest", "LedSelection=Foo"},
         "invalid value 'Foo' for parameter LedSelection of test RackLEDTest; allowed: "
         "PowerZoneUp, PowerZoneDown, UidLed"},
        {{"RackLEDTest", "LedSelection=uidled"},
         "invalid value 'uidled' for parameter LedSelection"},
        {{"UIDTest", "--retries", "7"},
         "invalid value '7' for --retries; allowed: a whole number from 0 to 5"},
        {{"UIDTest", "retries=6"}, "invalid value '6' for parameter retries of test UIDTest"},
        {{"UIDTest", "retries=2abc"}, "invalid value '2abc' for parameter retries"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"run", "rack0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunSim(args);
        EXPECT_EQ(outcome.status, 2) << c.args.back() << "\n" << outcome.err;
        EXPECT_TRUE(Has(outcome.err, c.err)) << outcome.err;
        EXPECT_TRUE(Has(outcome.err, "usage: vexhost [options] run ")) << outcome.err;
        // Nothing on standard output shows that the value was refused before a test produced any
        // result.
        EXPECT_EQ(outcome.out, "");
    }
    // In vexhost's own words, translated.
    const Outcome german =
        RunSim({"--lang", "de", "run", "rack0", "RackLEDTest", "LedSelection=X"});
    EXPECT_EQ(german.status, 2);
    EXPECT_TRUE(Has(german.err,
                    "ungültiger Wert \"X\" für den Parameter LedSelection des Tests "
                    "RackLEDTest; erlaubt: PowerZoneUp, PowerZoneDown, UidLed"))
        << german.err;
    // An expression goes to the component, which evaluates it; a value in range runs.
    const Outcome expression = RunSim({"run", "rack0", "chassisPowerZoneTest", "chassisNo=MAX+1"});
    // MAX is 10 here, so MAX+1 is 11 and out of range. The component finds that out while running
    // the test, so the status is 1 for a failed test and not 2 for a usage error.
    EXPECT_EQ(expression.status, 1) << expression.err;
    EXPECT_TRUE(Has(expression.out, "You entered MAX+1, please enter a value between 0 and 10"))
        << expression.out;
    // 0x1 selects chassis 1, which passes with zone 2. With the default zone 1 the same chassis
    // fails, as the status table above shows, so this pass depends on both values having been
    // read.
    EXPECT_EQ(RunSim({"run", "rack0", "chassisPowerZoneTest", "chassisNo=0x1", "chassisPowerZone=2",
                      "--retries", "0"})
                  .status,
              0);
}

// The default rack has chassis 0 to 2; the cache entries past them hold zeros, which once
// passed these checks. Fresh and from a state file alike.
TEST(Run, NoTestPassesOnAChassisTheRackLacks) {
    const std::string state = FreshFolder("lacks") + "/state.bin";
    // The second parameter of each run is the zero that an unfilled cache entry would hold, so a
    // comparison alone would succeed. Chassis 3 is the first number past the rack's last one.
    const std::vector<std::string> runs[] = {
        {"chassisPowerZoneTest", "chassisNo=7", "chassisPowerZone=0"},
        {"firmwareValidationTest", "chassisNo=7", "chassisCntlrFWRev=0.0"},
        {"chassisPowerZoneTest", "chassisNo=3", "chassisPowerZone=0"},
    };
    // Without a state file, then twice with the same one: the first run with it finds no file and
    // discovers the rack, and the later ones can restore it.
    for (const std::vector<std::string>& prefix :
         {std::vector<std::string>{}, {"--state", state}, {"--state", state}}) {
        for (const auto& run : runs) {
            std::vector<std::string> args = prefix;
            args.insert(args.end(), {"run", "rack0"});
            args.insert(args.end(), run.begin(), run.end());
            const Outcome outcome = RunSim(args);
            EXPECT_EQ(outcome.status, 1) << run[0] << " " << run[1] << "\n" << outcome.out;
            EXPECT_TRUE(Has(outcome.out, "failed")) << outcome.out;
            // "chassisNo=" is 10 characters long, so substr(10) leaves the number, such as 7. This
            // needs chassisNo to stay the first parameter of each run.
            EXPECT_TRUE(Has(outcome.out,
                            "Required rack configuration data is missing: Multi-chassis Server "
                            "Rack, Chassis " +
                                run[1].substr(10) +
                                " is not in the rack: the rack reported 3 chassis (0 to 2)"))
                << outcome.out;
        }
    }
}

TEST(Run, AFileParameterNamingNoReadableFileIsToldOrWithStrictRefused) {
    const std::vector<std::string> args = {"run", "rack0", "firmwareValidationTest",
                                           "firmwareFileName=/nonexistent/list.xml"};
    // Without --strict the missing file is only warned about and the test still runs, so a result
    // line has to follow the warning.
    const Outcome warned = RunSim(args);
    EXPECT_TRUE(Has(warned.err, "warning: firmwareFileName: /nonexistent/list.xml: No such file"))
        << warned.err;
    EXPECT_TRUE(Has(warned.out, "firmwareValidationTest:")) << warned.out;
    std::vector<std::string> strict = {"--strict"};
    strict.insert(strict.end(), args.begin(), args.end());
    const Outcome refused = RunSim(strict);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_EQ(refused.out, "");
}

TEST(UnreachableRack, DiscoveryFailureIsReportedByEveryCommandThatNeedsTheRack) {
    // One command that lists the rack, one that tests it and one that diagnoses it; each has to
    // discover it first.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"id"}, {"run", "rack0", "UIDTest"}, {"diagnose", "rack0"}}) {
        std::vector<std::string> full = {"--sim=/nonexistent/rack.xml"};
        full.insert(full.end(), args.begin(), args.end());
        const Outcome outcome = RunVexhost({full, {}, {}});
        EXPECT_EQ(outcome.status, 6) << args.front() << "\n" << outcome.err;
        EXPECT_TRUE(Has(outcome.err, "rack discovery failed: Failure starting xrbriis dispatch"))
            << outcome.err;
        // Both streams are searched: a rack that cannot be reached must not look like a rack
        // without the device, which would send the user after the wrong cause.
        EXPECT_FALSE(Has(outcome.out + outcome.err, "Device not found")) << outcome.out;
        EXPECT_FALSE(Has(outcome.out, "no device found")) << outcome.out;
    }
}

// The bus stops partway: the rack is shown with what was read, and the discovery failed.
TEST(UnreachableRack, ABusThatStopsDuringTheDiscoveryFailsIt) {
    std::string model = ReadFile(kFaultsRack);
    const std::string dies = "type=\"busDies\" after=\"150\"";
    // Stops here if faults.xml words this fault differently; replace with the position npos would
    // throw instead.
    ASSERT_NE(model.find(dies), std::string::npos);
    // The lower number makes the bus stop while the rack is still being read. The rest of the
    // model stays as it is.
    model.replace(model.find(dies), dies.size(), "type=\"busDies\" after=\"5\"");
    const std::string path = FreshFolder("busdies") + "/rack.xml";
    WriteFile(path, model);
    const Outcome text = RunVexhost({{"--sim=" + path, "id"}, {}, {}});
    EXPECT_EQ(text.status, 6) << text.err;
    EXPECT_TRUE(Has(text.out, "rack0  (rack)")) << text.out;
    EXPECT_TRUE(Has(text.err,
                    "vexhost: rack discovery failed: IPMB API failure: The access "
                    "library's dispatch client ended during identification"))
        << text.err;
    const Outcome metrics = RunVexhost({{"--sim=" + path, "--format=prometheus", "id"}, {}, {}});
    EXPECT_EQ(metrics.status, 6);
    // The line breaks on both sides pin the whole line, so a comment line that mentions the
    // metric's name does not count. The value 0 carries the failure to a reader who sees only the
    // metrics and not the status.
    EXPECT_TRUE(Has(metrics.out, "\nvexhost_rack_discovery_success 0\n")) << metrics.out;
}

// Chassis 0 of faults.xml is left out of the report (the heading still counts it); the board
// area of chassis 1's second component cannot be read, so the component's numbering skips it.
TEST(RackView, GapsInTheReportAreShownAsFaults) {
    const Outcome outcome = RunSim({"--sim=" + kFaultsRack, "id"});
    // Gaps in the report are shown as faults but do not fail the discovery, unlike a bus that
    // stops.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The fragments run over line ends, so they check the order too: the missing chassis keeps its
    // place before chassis 1, and the unreadable component 2 keeps its place before the next one.
    EXPECT_TRUE(Has(outcome.out,
                    "3 chassis, 1 not reported\nRack Chassis 0: not reported\n"
                    "Rack Chassis 1  "))
        << outcome.out;
    EXPECT_TRUE(Has(outcome.out,
                    "(I2C 0x0e)\n  enclosure component 2: FRU data could not be read  FAULT\n"
                    "  Enclosure - 10GbE Pass-Through  "))
        << outcome.out;
}

// The power supply controller's two further readings are temperatures: beside a voltage or
// a current an "A 30" would read as amperes.
TEST(RackView, ReadingsSayWhatTheyMeasure) {
    const Outcome outcome = RunSim({"id"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(Has(outcome.out, "\n  power supply controller  temp 31  temp A 30  temp B 33\n"))
        << outcome.out;
    EXPECT_TRUE(Has(outcome.out, "\n  supply 1 of 5 reported  output 400  line 230 V  "))
        << outcome.out;
}

TEST(Diagnose, ADeviceWithoutDiagnosesIsNoPass) {
    const Outcome outcome = RunSim({"diagnose", "rack0"});
    // Having nothing to run is status 1, so a script that looks only at the status does not take
    // it for a healthy device.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "rack0: no diagnoses\n");
}

TEST(StateFile, AFileThatIsNotAStateFileIsNotOverwritten) {
    const std::string folder = FreshFolder("foreign");
    const std::string notes = folder + "/notes.md";
    WriteFile(notes, "# my notes\n");
    const Outcome refused = RunSim({"--state", notes, "catalog"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(Has(refused.err, "is not a state file")) << refused.err;
    // The refusal has to come before anything is written, so the notes must be unchanged. Only
    // --force-state replaces them, after which the file starts with the state file's mark VXST.
    EXPECT_EQ(ReadFile(notes), "# my notes\n");
    const Outcome forced = RunSim({"--state", notes, "--force-state", "catalog"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(ReadFile(notes).substr(0, 4), "VXST");
}

// Whatever the state file holds (no device, or damage), a run on the rack finds its device.
TEST(StateFile, ARunDiscoversWhenTheStateFileRestoredNoDevice) {
    const std::string folder = FreshFolder("nodevice");
    const std::string afterCatalog = folder + "/catalog.bin";
    ASSERT_EQ(RunSim({"--state", afterCatalog, "catalog"}).status, 0);
    const std::string damaged = folder + "/damaged.bin";
    // Starts with VXST, so it is taken for a state file although the rest is unusable. Unlike the
    // notes above, it may be replaced without --force-state.
    WriteFile(damaged, "VXST\x01\x00\x00\x00\x07garbage");
    for (const std::string& state : {afterCatalog, damaged}) {
        const Outcome outcome =
            RunSim({"--state", state, "run", "rack0", "chassisPowerZoneTest", "chassisNo=0"});
        EXPECT_EQ(outcome.status, 0) << state << "\n" << outcome.err;
        EXPECT_TRUE(Has(outcome.out, "passed")) << outcome.out;
    }
    // The damaged file was ours: it was saved over.
    const Outcome again = RunSim(
        {"--state", damaged, "--xml", "send", "<cancelTest device=\"rack0\" test=\"UIDTest\"/>"});
    // The request names a device, so it succeeds only if rack0 is known. Together with no
    // "discovering" on standard error, this shows that the previous run left a usable file.
    EXPECT_TRUE(Has(again.out, "status=\"Success\"")) << again.out << again.err;
    EXPECT_FALSE(Has(again.err, "discovering")) << again.err;
}

TEST(StateFile, AStateThatCannotBeSavedIsToldAtStart) {
    const std::string dangling = FreshFolder("unsavable") + "/dangling";
    // The link's own folder exists and can be written in, but its target's folder does not, so
    // checking only the folder of the given path would miss this case.
    ASSERT_EQ(symlink("/nonexistent/target", dangling.c_str()), 0);
    for (const std::string& path : {std::string("/nonexistent/folder/state.bin"), dangling}) {
        const Outcome outcome = RunSim({"--state", path, "version"});
        // A state that cannot be saved is a warning and leaves the command's own status alone.
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(Has(outcome.err, "vexhost: the state file " + path + " will not be saved"))
            << outcome.err;
    }
}

// A folder its user may not write in: the state file is saved by rewriting it in place
// when the file is writable, so vexhost says nothing; when it is not, it says at start that
// the state will not be saved. Permissions do not bind root, so as root vexhost runs as
// nobody in a folder given to nobody.
TEST(StateFile, AReadOnlyFolderIsToldOnlyWhenTheFileCannotBeRewrittenEither) {
    Invocation as;
    const std::string folder = FreshFolder("read-only-folder");
    const std::string state = folder + "/state.bin";
    // Has to come before the chmod below, since creating a file needs write permission on its
    // folder.
    ASSERT_EQ(RunSim({"--state", state, "catalog"}).status, 0);  // a state without devices
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr)
            GTEST_SKIP() << "running as root without a user nobody to drop to";
        as.switchUser = true;
        as.uid = nobody->pw_uid;
        as.gid = nobody->pw_gid;
        // Folder and file must belong to the user the child runs as. Owned by root, the file would
        // not be writable for nobody, and the first run would already give the warning.
        ASSERT_EQ(chown(folder.c_str(), as.uid, as.gid), 0);
        ASSERT_EQ(chown(state.c_str(), as.uid, as.gid), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // Copies the prepared user settings for each call, so the arguments of one run do not pile up
    // in the next.
    const auto run = [&as, &state](const std::vector<std::string>& command) {
        Invocation invocation = as;
        invocation.args = {"--sim", "--state", state};
        invocation.args.insert(invocation.args.end(), command.begin(), command.end());
        return RunVexhost(invocation);
    };
    const std::string told = "vexhost: the state file " + state + " will not be saved";

    const Outcome saved = run({"id"});
    // Separates a child that could not be started as that user from a real result of vexhost.
    ASSERT_NE(saved.status, 126) << "cannot run as the user nobody";
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_FALSE(Has(saved.err, told)) << saved.err;
    // The discovered rack was saved: the next run does not discover.
    const Outcome next = run({"--xml", "send", "<cancelTest device=\"rack0\" test=\"UIDTest\"/>"});
    EXPECT_TRUE(Has(next.out, "status=\"Success\"")) << next.out << next.err;
    EXPECT_FALSE(Has(next.err, "discovering")) << next.err;

    // Now neither way of saving is left: the folder takes no new file, and the file itself refuses
    // writing.
    ASSERT_EQ(chmod(state.c_str(), 0444), 0);
    const Outcome unsaved = run({"version"});
    EXPECT_EQ(unsaved.status, 0) << unsaved.err;
    EXPECT_TRUE(Has(unsaved.err, told)) << unsaved.err;
    EXPECT_TRUE(Has(unsaved.err, "and the file itself cannot be written")) << unsaved.err;
    // Makes the folder writable again, as its entries could not be deleted otherwise.
    chmod(folder.c_str(), 0755);
}

TEST(StateFile, CarriesTheDiscoveredRackToTheNextRun) {
    const std::string state = FreshFolder("carry") + "/state.bin";
    Outcome id = RunSim({"--state", state, "id"});
    ASSERT_EQ(id.status, 0) << id.err;
    EXPECT_TRUE(Has(id.out, "rack0")) << id.out;
    // No discovery this time: the device comes from the state file.
    Outcome run = RunSim(
        {"--state", state, "--xml", "send", "<cancelTest device=\"rack0\" test=\"UIDTest\"/>"});
    // No test is running, yet the cancel request succeeds, because it needs only a known device.
    // That makes it a quick probe for whether rack0 was restored.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "status=\"Success\"")) << run.out;
    EXPECT_FALSE(Has(run.err, "discovering")) << run.err;
}

}  // namespace
