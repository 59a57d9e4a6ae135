// The component's environment settings in a host process with raised privileges: ignored,
// with a trace line each, while an ordinary process uses them. The settings are read in a
// new program, since the kernel decides at exec whether a program runs with raised
// privileges (AT_SECURE): this program run again with --probe, as real user nobody with
// effective user root. The probe writes what it used to a report file; the component's
// trace and its own messages on standard output go to a second file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "component/test_component.h"
#include "fru/fru_eeprom_reader.h"
#include "support/files.h"
#include "support/simulator.h"
#include "vorlan_loader/component_api.h"

namespace {

constexpr char kProbeArgument[] = "--probe";
constexpr uid_t kNobody = 65534;
constexpr int kNoSetresuid = 3;  // the probe's exit status when the user could not be set
// In the order the probe reads them.
const char* const kSettings[] = {"XRBIPMB_LIBRARY", "KQDIAGSWRITEDIR", "VORLAN_NRV_PCI_ID"};
constexpr char kIgnored[] = " is ignored: the process runs with raised privileges\n";

char* IgnoreEvent(const char*) {
    return nullptr;
}

// Identifies through the C interface (which loads the access library), asks for the
// diagnostics folder and resets the I2C registers, with trace on.
int Probe(const char* reportPath) {
    std::FILE* report = std::fopen(reportPath, "w");
    if (report == nullptr)
        return 1;
    std::fprintf(report, "secure %lu\n", getauxval(AT_SECURE));
    const vorlan_loader::ComponentApi& api =
        vorlan_loader::LoadOrExit(support::BuildPath("lib/libvorlan.so"));
    api.Initialize("<configuration component=\"libvorlan.so\" debugEnabled=\"1\"/>");
    api.RegisterCallback(&IgnoreEvent);
    api.Execute("<id/>");
    const bool simulator =
        support::ReadText("/proc/self/maps").find(support::SimulatorLibrary()) != std::string::npos;
    api.Uninitialize(nullptr);
    std::fprintf(report, "simulator %s\n", simulator ? "loaded" : "not loaded");
    std::fprintf(report, "diags %s\n", TestComponent::GetDiagsWriteDirectory().c_str());
    FruResetI2CRegister();
    return std::fclose(report) == 0 ? 0 : 1;
}

// The trace's lines that say a setting was ignored.
std::string IgnoredLines(const std::string& trace) {
    std::istringstream lines(trace);
    std::string ignored;
    // "NAME is ignored: ..." lines only; an answer in the trace may quote such a text.
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(" is ignored");
        if (at != std::string::npos && line.find(' ') == at)
            ignored += line + "\n";
    }
    return ignored;
}

struct Outcome {
    int status = -1;
    std::string report;
    std::string trace;
};

// The probe run with all three settings; raised: as real user nobody, effective user root.
Outcome RunProbe(bool raised, const std::string& diagsFolder) {
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) < 0)
        return {};
    const support::TempDir output;
    const std::string reportPath = output.Path() + "/report";
    const std::string tracePath = output.Path() + "/trace";
    const pid_t child = fork();
    if (child == 0) {
        const int trace = open(tracePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(trace, STDOUT_FILENO);
        dup2(trace, STDERR_FILENO);
        support::SimulatorSetup setup;
        setup.fullSpeed = true;
        support::UseSimulator(setup);
        setenv("KQDIAGSWRITEDIR", diagsFolder.c_str(), 1);
        // Vendor 0xFFFF: no device has this id, so a reset that honoured it touches nothing.
        setenv("VORLAN_NRV_PCI_ID", "0badffff", 1);
        if (raised && setresuid(kNobody, 0, 0) != 0)
            _exit(kNoSetresuid);
        execl(self, self, kProbeArgument, reportPath.c_str(), nullptr);
        _exit(127);
    }
    Outcome outcome;
    waitpid(child, &outcome.status, 0);
    outcome.report = support::ReadText(reportPath);
    outcome.trace = support::ReadText(tracePath);
    return outcome;
}

// A folder the real user nobody may read: the component checks the folder with access(),
// which asks for the real user, so a private folder would be refused for that reason alone.
struct DiagsFolder {
    DiagsFolder() { chmod(folder.Path().c_str(), 0755); }
    const support::TempDir folder;
};

TEST(RaisedPrivileges, TheSettingsAreIgnoredAndTheTraceSaysSo) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can start a program with raised privileges";
    const DiagsFolder diags;
    const Outcome run = RunProbe(true, diags.folder.Path());
    if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == kNoSetresuid)
        GTEST_SKIP() << "setresuid(nobody, root, root) refused";
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.trace;
    if (run.report.rfind("secure 1\n", 0) != 0)
        GTEST_SKIP() << "the kernel did not start the probe with AT_SECURE: " << run.report;
    // The access library is the default one, not the simulator; the folder is the current one.
    EXPECT_EQ(run.report, "secure 1\nsimulator not loaded\ndiags .\n");
    std::string expected;
    for (const char* name : kSettings)
        expected += name + std::string(kIgnored);
    EXPECT_EQ(IgnoredLines(run.trace), expected);
}

// The same probe as an ordinary program: what the test above sees is the privileges' doing.
TEST(RaisedPrivileges, AnOrdinaryProgramUsesTheSettings) {
    const DiagsFolder diags;
    const Outcome run = RunProbe(false, diags.folder.Path());
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.trace;
    EXPECT_EQ(run.report, "secure 0\nsimulator loaded\ndiags " + diags.folder.Path() + "\n");
    EXPECT_EQ(IgnoredLines(run.trace), "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kProbeArgument) == 0)
        return Probe(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
