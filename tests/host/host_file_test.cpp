/*
 * Loads host description files written to a temporary folder and checks what they leave in the
 * global settings and the controller registry. A good file must fill both; a bad one must raise a
 * VexError that names the file and the problem, and leave both as they were. The fixture clears
 * this shared state before and after its tests. The remaining tests use the simulated and Linux
 * I2C controllers directly, without a host file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "vex/controllers.h"
#include "vex/errors.h"
#include "vex/platform.h"
#include "vex/xml_object.h"

namespace {

class HostFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = ::testing::TempDir() + "host_file_test_" + std::to_string(getpid());
        ASSERT_EQ(system(("mkdir -p " + folder_).c_str()), 0);
        dvmClearHostSettings();
        dvmGetControllerORB()->Clear();
    }
    void TearDown() override {
        dvmClearHostSettings();
        dvmGetControllerORB()->Clear();
        EXPECT_EQ(system(("rm -rf " + folder_).c_str()), 0);
    }
    // The temporary stream is closed at the end of its statement, so the file is complete before
    // its path is returned.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Answers the error detail, or an empty string when the text loads without error. It also
    // checks that the detail contains the path of the file, so the cases below need not list it.
    std::string LoadError(const std::string& text) {
        std::string path = Write("host.xml", text);
        try {
            dvmLoadHostFile(path);
        } catch (const VexError& error) {
            EXPECT_NE(error.GetDetail().find(path), std::string::npos) << error.GetDetail();
            return error.GetDetail();
        }
        return "";
    }
    std::string folder_;
};

TEST_F(HostFile, LoadsFlagsRecordsAndControllers) {
    Write("mezz0.bin", std::string("\x01\x02\x03", 3));
    // The eeprom file is given by name alone and lies beside host.xml, so it has to be found
    // relative to the host file and not to the working directory.
    std::string path = Write("host.xml", R"(<host factory="1" diagsCD="0">
  <unprobed name="FRUPARSING" enable="1" readImages="1"/>
  <unprobed name="FRUEEPROM0" controller="nrv0" bus="1" device="a0" config="0"/>
  <controller name="nrv0" kind="simulated">
    <eeprom bus="1" device="a0" file="mezz0.bin"/>
    <eeprom bus="2" device="0xa2" failRead="1"/>
  </controller>
  <controller name="i2c" kind="linux"/>
</host>)");
    dvmLoadHostFile(path);
    EXPECT_TRUE(dvmIsFactory());
    EXPECT_FALSE(dvmIsDiagsCD());
    // The record comes back as the text it had in the file, attribute order included.
    EXPECT_EQ(dvmGetUnprobedDeviceInfo("FRUEEPROM0"),
              R"(<unprobed name="FRUEEPROM0" controller="nrv0" bus="1" device="a0" config="0"/>)");
    EXPECT_EQ(XmlObject(dvmGetUnprobedDeviceInfo("FRUPARSING")).GetAttributeValue("enable"), "1");
    EXPECT_EQ(dvmGetUnprobedDeviceInfo("FRUEEPROM1"), "");

    auto* simulated = dynamic_cast<KestolController*>(
        ControllerORB::FindController(dvmGetControllerORB(), "nrv0"));
    ASSERT_NE(simulated, nullptr);
    // Starting at byte 1 of a three-byte image, a read of four gives 2, 3 and then 0xFF for the
    // positions past the end.
    uint8_t offset = 1;
    uint8_t data[4] = {};
    simulated->ReadI2C(1, 0xa0, data, &offset, 4, 1);
    EXPECT_EQ(data[0], 2);
    EXPECT_EQ(data[1], 3);
    EXPECT_EQ(data[2], 0xFF);  // past the end of the image
    // This EEPROM has no file, only failRead, so reading it throws. Its address was written with a
    // 0x prefix, which is accepted like the bare form.
    EXPECT_THROW(simulated->ReadI2C(2, 0xa2, data, &offset, 1, 1), VexError);
    EXPECT_NE(dynamic_cast<LinuxI2CController*>(dvmGetControllerORB()->Find("i2c")), nullptr);
    EXPECT_EQ(ControllerORB::FindController(nullptr, "i2c"), nullptr);
}

TEST_F(HostFile, ErrorsNameFileLineAndProblemAndChangeNothing) {
    // Set before the failing loads and looked up again after them, to show that a refused file
    // does not clear the existing records.
    dvmSetUnprobedDeviceInfo("KEEP", "<unprobed name=\"KEEP\"/>");
    struct Case {
        const char* text;
        const char* detail;
    } cases[] = {
        {"<host>\n<controller name=\"x\" kind=\"serial\"/></host>",
         "line 2: <controller>: unknown controller kind \"serial\""},
        {"<host>\n\n<unprobed enable=\"1\"/></host>", "line 3: <unprobed>: missing name"},
        {"<host><controller kind=\"linux\"/></host>", "<controller>: missing name"},
        {"<host><controller name=\"s\" kind=\"simulated\">\n<eeprom bus=\"1\" device=\"a0\" "
         "file=\"absent.bin\"/></controller></host>",
         "line 2: <eeprom>: cannot read"},
        {"<host><controller name=\"s\" kind=\"simulated\"><eeprom bus=\"1\" device=\"g0\" "
         "file=\"x\"/></controller></host>",
         "device=\"g0\" is not a hexadecimal byte"},
        {"<host factory=\"maybe\"/>", "factory=\"maybe\" is not 0 or 1"},
        {"<hosts/>", "the root element must be <host>"},
        {"<host><unprobed name=\"A\"/><unprobed name=\"A\"/></host>", "a second record"},
        {"<host><bogus/></host>", "<bogus>: unknown element"},
        {"<host>", "Malformed XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string detail = LoadError(c.text);
        EXPECT_NE(detail.find(c.detail), std::string::npos) << detail;
    }
    EXPECT_EQ(dvmGetUnprobedDeviceInfo("KEEP"), "<unprobed name=\"KEEP\"/>");
    // Some of the refused files declare a controller "s" before their fault; it must not stay
    // registered.
    EXPECT_EQ(dvmGetControllerORB()->Find("s"), nullptr);
    EXPECT_NE(LoadError("").find("Malformed XML"), std::string::npos);
    // ADD_FAILURE makes the test fail if the load returns instead of throwing.
    try {
        dvmLoadHostFile(folder_ + "/missing.xml");
        ADD_FAILURE();
    } catch (const VexError& error) {
        EXPECT_NE(error.GetDetail().find("missing.xml: cannot be read"), std::string::npos);
    }
}

TEST(SimulatedController, ReadsWithOneAndTwoByteOffsets) {
    SimulatedKestolController controller("sim");
    // More than 256 bytes, so that the two-byte offset 0x102 still falls inside the image.
    std::vector<uint8_t> image(300);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7);
    controller.AddEeprom(3, 0xa4, image);
    controller.OpenI2CChannel();

    struct Case {
        std::vector<uint8_t> offset;
        // For {0x01, 0x02} the first byte read is 258 * 7 modulo 256 = 14. Using only the first
        // offset byte would give 7, and swapping the two would point at 0x201, past the end, and
        // give 0xFF.
        size_t start;  // expected image index of the first byte
    } cases[] = {{{0x00}, 0}, {{0x10}, 16}, {{0x01, 0x02}, 0x102}, {{0x00, 0x05}, 5}};
    for (const Case& c : cases) {
        uint8_t data[8];
        controller.ReadI2C(3, 0xa4, data, c.offset.data(), 8, static_cast<int>(c.offset.size()));
        for (size_t i = 0; i < 8; ++i) {
            uint8_t expected = c.start + i < image.size() ? image[c.start + i] : 0xFF;
            EXPECT_EQ(data[i], expected) << "offset start " << c.start << " byte " << i;
        }
    }
    uint8_t far[2] = {0xFF, 0xFF};
    uint8_t data[2] = {};
    controller.ReadI2C(3, 0xa4, data, far, 2, 2);
    EXPECT_EQ(data[0], 0xFF);

    try {
        // An address without an EEPROM is an error, unlike an offset past the end of an existing
        // one, which reads as 0xFF.
        controller.ReadI2C(3, 0xa6, data, far, 1, 1);
        ADD_FAILURE();
    } catch (const VexError& error) {
        EXPECT_EQ(error.GetMessage(), "No EEPROM at bus 3 device a6");
    }
    // Offset lengths other than one or two bytes and negative counts are refused; the cases here
    // are 3 and -1.
    EXPECT_THROW(controller.ReadI2C(3, 0xa4, data, far, 1, 3), VexError);
    EXPECT_THROW(controller.ReadI2C(3, 0xa4, data, far, -1, 1), VexError);
    controller.CloseI2CChannel();
    EXPECT_EQ(controller.GetOpenCount(), 1);
    EXPECT_EQ(controller.GetCloseCount(), 1);
}

TEST(LinuxController, MissingBusThrowsWithErrnoText) {
    LinuxI2CController controller("i2c");
    // Opening succeeds because the bus is named only in the read, so a missing bus device shows up
    // there. The test counts on the machine having no bus 250.
    controller.OpenI2CChannel();
    uint8_t offset = 0;
    uint8_t data[1];
    try {
        controller.ReadI2C(250, 0xa0, data, &offset, 1, 1);
        ADD_FAILURE();
    } catch (const VexError& error) {
        EXPECT_NE(error.GetDetail().find("/dev/i2c-250: "), std::string::npos) << error.GetDetail();
    }
}

}  // namespace
