// The FRU verify/update test through the C interface: the example input file, the operator's
// entry, a write the rack refuses, and an update seen by a verification in a new process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>

#include "component_host.h"
#include "rack_models.h"

namespace {

using racktest::RunResult;

// Builds an input document for one enclosure. The values go in unescaped, so a serial number must
// hold no markup characters. The addresses are written without 0x, and the tests use both "30" and
// "0030" for the same ICMB address.
std::string Enclosure(int chassis, const char* icmb, const char* i2c, const char* serial) {
    return "<FRU><CHASSIS value=\"" + std::to_string(chassis) + "\"><Enclosure><ICMB address=\"" +
           icmb + "\"/><I2C address=\"" + i2c + "\"/><SERIALNO value=\"" + serial +
           "\"/></Enclosure></CHASSIS></FRU>";
}

// Runs body in a child process (its own component, library and simulator); its exit status.
int InChildProcess(const std::function<bool()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Stays false when body throws, so an exception ends the child with status 1, just as a
        // false result does.
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
        }
        // _exit skips the exit handlers, static destructors and stdio flushing the child
        // inherited, so it neither runs the parent's cleanup nor prints the parent's buffered
        // output again.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a failed wait and a child ended by a signal all give -1, which differs from
    // the 0 and 1 the tests expect.
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(VerifyUpdateFru, TheExampleInputFilePassesOnTheDefaultRack) {
    // Its "File:" serial number is relative to the working directory.
    char here[PATH_MAX];
    // The working directory belongs to the whole process, so it is kept here and set back at the
    // end for the tests that follow.
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    ASSERT_EQ(chdir(VORLAN_SOURCE_DIR "/examples"), 0);
    racktest::UseRack("");
    {
        racktest::Session session;
        session.Identify();
        const RunResult result =
            session.Run("VerifyUpdateFruTest", "retries=\"0\" inputFileName=\"fru-input.xml\"");
        EXPECT_EQ(result.state, xmldef::passed) << result.message << ": " << result.detail;
        // The input file supplies the serial number, so the operator is not asked.
        EXPECT_TRUE(result.prompts.empty());
    }
    ASSERT_EQ(chdir(here), 0);
}

TEST(VerifyUpdateFru, TheOperatorEntryIsComparedWithThePowerEnclosureSerial) {
    racktest::UseRack("");
    racktest::Session session;
    session.Identify();
    // The reply differs from PS3300912 in case and in the blanks around it and must still match.
    const RunResult passed = session.Run("VerifyUpdateFruTest", "retries=\"0\"", {" ps3300912 "});
    EXPECT_EQ(passed.state, xmldef::passed) << passed.detail;
    ASSERT_EQ(passed.prompts.size(), 1u);
    EXPECT_EQ(passed.prompts[0].text, "Please Enter FRU Serial Number");
    EXPECT_EQ(passed.prompts[0].type, "text");
    EXPECT_TRUE(passed.prompts[0].options.empty());

    // The second run uses the same session. Its detail must quote the entry as typed, in lower
    // case.
    const RunResult failed = session.Run("VerifyUpdateFruTest", "retries=\"0\"", {"wrong-1"});
    EXPECT_EQ(failed.message, "Serial number did not match the one found for device.");
    EXPECT_NE(failed.detail.find("Expected serial number wrong-1 but read PS3300912 instead."),
              std::string::npos)
        << failed.detail;
}

TEST(VerifyUpdateFru, WithoutPowerEnclosureTheEntryNamesNoChassis) {
    racktest::TempDir folder;
    racktest::UseRack(folder.Write(
        "rack.xml",
        "<rack name=\"Blades Only\"><server chassis=\"0x0010\" slot=\"0x80\"/><chassis "
        "recordId=\"1\" productId=\"2\" icmb=\"0x0010\" serial=\"BE01\"><managementProcessor "
        "device=\"1\"/></chassis></rack>"));
    racktest::Session session;
    session.Identify();
    // BE01 is the blade enclosure's own serial number and is still refused, because the entry is
    // compared with a power supply enclosure and this rack has none.
    const RunResult result = session.Run("VerifyUpdateFruTest", "retries=\"0\"", {"BE01"});
    EXPECT_EQ(result.message, "Serial number did not match the one found for device.");
    // The two blanks after "read" enclose the serial number that was read, which is empty.
    EXPECT_NE(result.detail.find("Expected serial number BE01 but read  instead."),
              std::string::npos)
        << result.detail;
}

TEST(VerifyUpdateFru, AWriteTheRackRefusesFailsTheUpdate) {
    racktest::TempDir folder;
    racktest::HealthRack rack;
    // Only the mod_area operation is made to fail, so the run gets as far as the write.
    rack.faults = "<fault type=\"operation\" operation=\"mod_area\"/>";
    racktest::UseRack(folder.Write("rack.xml", racktest::HealthRackModel(rack)));
    racktest::Session session;
    session.Identify();
    // Chassis 1, ICMB 30 and I2C 0E point to the component in HealthRackModel that holds
    // PM4400123.
    const std::string input = folder.Write("in.xml", Enclosure(1, "30", "0E", "NEW1"));
    const RunResult result =
        session.Run("VerifyUpdateFruTest",
                    "retries=\"0\" options=\"updateFRUdata\" inputFileName=\"" + input + "\"");
    EXPECT_EQ(result.message, "Unable to update Board Id Serial number for device.");
    EXPECT_NE(result.detail.find("Unable to write serial number NEW1."), std::string::npos)
        << result.detail;

    // The folder exists but absent.xml was never written to it. The run also shows that the
    // session still works after the refused update.
    const RunResult badFile = session.Run(
        "VerifyUpdateFruTest", "retries=\"0\" inputFileName=\"" + folder.Path() + "/absent.xml\"");
    EXPECT_EQ(badFile.message, "Unable to locate and load input file.");
}

TEST(VerifyUpdateFru, AnUpdateIsVerifiedByANewProcess) {
    racktest::TempDir folder;
    // The children share no session, so this folder, given to UseRack in each of them, is what
    // carries the update from one process to the next.
    const std::string eeproms = folder.Path() + "/eeproms";
    ASSERT_EQ(mkdir(eeproms.c_str(), 0700), 0);
    const std::string updated = folder.Write("new.xml", Enclosure(2, "0030", "12", "new serial 7"));
    const std::string original = folder.Write("old.xml", Enclosure(2, "0030", "12", "PS3K77002B"));
    // Returns the body for one child. The inner lambda copies option and input because option is a
    // parameter that is gone once run returns, whereas eeproms lives until the test ends and can
    // be held by reference. UseRack is called inside the body, so its effect stays within the
    // child.
    const auto run = [&](const char* option, const std::string& input) {
        return [&, option, input] {
            racktest::UseRack("", eeproms);
            racktest::Session session;
            session.Identify();
            return session
                       .Run("VerifyUpdateFruTest", std::string("retries=\"0\" options=\"") +
                                                       option + "\" inputFileName=\"" + input +
                                                       "\"")
                       .state == xmldef::passed;
        };
    };
    // The order matters: the first run proves that the rack starts with the serial number of
    // old.xml, the second replaces it, and the last two show that the new one now matches and the
    // old one no longer does.
    EXPECT_EQ(InChildProcess(run("verifyFRUdata", original)), 0);
    EXPECT_EQ(InChildProcess(run("updateFRUdata", updated)), 0);
    EXPECT_EQ(InChildProcess(run("verifyFRUdata", updated)), 0);
    EXPECT_EQ(InChildProcess(run("verifyFRUdata", original)), 1);
}

}  // namespace
