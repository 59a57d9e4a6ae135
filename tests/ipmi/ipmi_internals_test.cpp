// The IPMI library's parts that need no BMC: the rack file's rules (each refusal names the
// line and the problem), the password file's owner and mode, and the FRU transfers' sizes
// against the IPMB frame, with the chunk shrinking when a controller asks for less.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ipmi_commands.h"
#include "rack_file.h"
#include "support/files.h"

namespace {

using namespace xrbipmb::ipmi;

std::string Rack(const std::string& chassisBody, const std::string& root = "",
                 const std::string& bmc = "host=\"10.0.0.5\"") {
    return "<ipmiRack name=\"R\"" + root +
           ">\n"
           "  <server outside=\"true\"/>\n"
           "  <chassis key=\"0x10\" kind=\"3\">\n"
           "    <bmc " +
           bmc + "/>\n" + chassisBody + "  </chassis>\n</ipmiRack>\n";
}

TEST(IpmiRackFile, RefusesWhatItCannotUseNamingLineAndProblem) {
    const struct {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"not XML", "<ipmiRack", "R.xml:1: not well-formed XML"},
        {"unknown attribute", Rack("    <device number=\"1\" fur=\"0\"/>\n"),
         "R.xml:5: <device>: unknown attribute 'fur'"},
        {"SHA-256 suite", Rack("", "", "host=\"h\" cipherSuite=\"17\""),
         "<bmc>: cipher suite 17 needs SHA-256"},
        {"suite 0", Rack("", "", "host=\"h\" cipherSuite=\"0\""), "unauthenticated"},
        {"no BMC", "<ipmiRack name=\"R\"><chassis key=\"1\" kind=\"2\"/></ipmiRack>",
         "the chassis has no <bmc>"},
        {"supply 7", Rack("    <supply position=\"7\" sensor=\"1\"/>\n"),
         "attribute 'position' = '7' is not a number from 1 to 6"},
        {"bit twice",
         Rack("    <bit record=\"pimbo\" field=\"redundancy\" bit=\"9\" sensor=\"1\" "
              "offset=\"0\"/>\n    <bit record=\"pimbo\" field=\"redundancy\" "
              "bit=\"9\" sensor=\"2\" offset=\"0\"/>\n"),
         "pimbo.redundancy bit 9 is mapped twice"},
        {"server elsewhere",
         "<ipmiRack name=\"R\"><server chassis=\"0x99\"/><chassis key=\"1\" kind=\"2\"><bmc "
         "host=\"h\"/></chassis></ipmiRack>",
         "<server chassis> names no chassis"},
    };
    // Config and error are new for each row, so a message left by an earlier row cannot satisfy a
    // later one. `says` is only a fragment of the expected message.
    for (const auto& c : cases) {
        RackConfig config;
        std::string error;
        EXPECT_FALSE(ParseRackText(c.text, "R.xml", "", &config, &error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

TEST(IpmiRackFile, PasswordsComeFromAPrivateFileOnlyAndStayOutOfMessages) {
    support::TempDir dir;
    // The key is the 0x10 that Rack() gives its chassis, and the password contains a space to show
    // that it is not cut at the second word.
    const std::string creds = dir.Write("creds", "# key password\n0x10 s3cret pass\n");
    const std::string text = Rack("", " credentials=\"creds\"");
    RackConfig config;
    std::string error;
    // Read permission for the group is enough for a refusal. The message has to give the remedy
    // without quoting the file's content.
    chmod(creds.c_str(), 0640);
    EXPECT_FALSE(ParseRackText(text, "R.xml", dir.Path(), &config, &error));
    EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
    EXPECT_EQ(error.find("s3cret"), std::string::npos);

    chmod(creds.c_str(), 0600);
    ASSERT_TRUE(ParseRackText(text, "R.xml", dir.Path(), &config, &error)) << error;
    EXPECT_EQ(config.chassis[0].bmc.password, "s3cret pass");  // the rest of the line
    EXPECT_EQ(config.chassis[0].bmc.authType, 6) << "RMCP+ unless the rack file says otherwise";

    // 0x11 matches no chassis in the rack text; such an entry is an error located by file and
    // line, not one that is passed over.
    support::WriteText(creds, "0x11 other\n");
    EXPECT_FALSE(ParseRackText(text, "R.xml", dir.Path(), &config, &error));
    EXPECT_NE(error.find("creds:1: key 0x11 names no chassis"), std::string::npos) << error;
}

TEST(IpmiRackFile, WithRaisedPrivilegesOnlyARootOwnedFileIsRead) {
    support::TempDir dir;
    const std::string rack = dir.Write("rack.xml", Rack(""));
    RackConfig config;
    std::string error;
    // Accepted first with the flag false, which shows that the content is valid, so the refusal
    // with true below comes from the owner alone.
    ASSERT_TRUE(LoadRackFile(rack, false, &config, &error)) << error;
    if (geteuid() == 0) {  // else the file is this user's already, not root's
        ASSERT_EQ(chown(rack.c_str(), 65534, 65534), 0);
    }
    EXPECT_FALSE(LoadRackFile(rack, true, &config, &error));
    EXPECT_NE(error.find("must belong to root"), std::string::npos) << error;
}

TEST(IpmiRackFile, TheExampleRackFileIsValid) {
    support::TempDir dir;
    chmod(dir.Write("ipmi-credentials", "* example\n").c_str(), 0600);
    RackConfig config;
    std::string error;
    ASSERT_TRUE(ParseRackText(support::ReadText(support::SourcePath("examples/ipmi-rack.xml")),
                              "ipmi-rack.xml", dir.Path(), &config, &error))
        << error;
    ASSERT_EQ(config.chassis.size(), 2u);
    // The credentials hold a single line with the key *, and it has to supply the second chassis's
    // password.
    EXPECT_EQ(config.chassis[1].bmc.password, "example");
}

// Answers FRU requests from an image, records each request, and refuses (with `refusal`)
// any read or write larger than `accepts` bytes.
class FruController : public Requester {
  public:
    FruController(std::vector<uint8_t> image, size_t accepts, uint8_t refusal)
        : image_(std::move(image)), accepts_(accepts), refusal_(refusal) {}

    // A refusal is a one-byte response holding the completion code, and the method still returns
    // true: the exchange worked, the controller said no. That is the case in which the transfer
    // code has to retry with a smaller chunk. Address and network function are ignored; only the
    // command number selects the branch.
    bool Request(uint8_t, uint8_t, uint8_t command, const std::vector<uint8_t>& data,
                 Response* response, std::string*) override {
        requests.push_back(data);
        // The offset follows the FRU id with its low byte first: {0, 0x2C, 0x01} gives 0x012C, or
        // 300. Requests shorter than three bytes carry none.
        const size_t offset = data.size() >= 3 ? (data[1] | data[2] << 8) : 0;
        if (command == 0x10) {
            *response = {0, static_cast<uint8_t>(image_.size()),
                         static_cast<uint8_t>(image_.size() >> 8), 0};
        } else if (command == 0x11) {
            // In a read request the fourth byte is the number of bytes wanted.
            if (data[3] > accepts_) {
                *response = {refusal_};
                return true;
            }
            *response = {0, data[3]};
            response->insert(response->end(), image_.begin() + offset,
                             image_.begin() + offset + data[3]);
        } else {
            // Id and offset take three bytes and the rest is payload, so an 8-byte write carries 5
            // bytes, the most a controller with `accepts` 5 takes.
            const size_t n = data.size() - 3;
            if (n > accepts_) {
                *response = {refusal_};
                return true;
            }
            std::copy(data.begin() + 3, data.end(), image_.begin() + offset);
            *response = {0, static_cast<uint8_t>(n)};
        }
        return true;
    }

    // In order of arrival, refused requests included, because each is recorded before its size is
    // checked.
    std::vector<std::vector<uint8_t>> requests;
    std::vector<uint8_t> image_;

  private:
    size_t accepts_;
    uint8_t refusal_;
};

TEST(IpmiFruTransfers, BridgedRequestsFitTheIpmbFrameAndShrinkWhenRefused) {
    std::vector<uint8_t> image(256);
    // 7 is odd, so the 256 values all differ, and a chunk taken from the wrong offset shows up in
    // the comparison.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7);
    // In IPMI, 0xC8 says the request's data is too long and 0xCA that the requested number of
    // bytes cannot be returned; both must lead to smaller chunks.
    for (const uint8_t refusal : {uint8_t{0xC8}, uint8_t{0xCA}}) {
        FruController satellite(image, 5, refusal);
        std::vector<uint8_t> read;
        std::string cause;
        ASSERT_TRUE(ReadFruImage(satellite, 0x30, 0, &read, &cause)) << cause;
        EXPECT_EQ(read, image);
        std::vector<uint8_t> changed = image;
        // Changes the 50 bytes from 40 to 89, which at 5 bytes a request takes at least ten
        // accepted writes.
        for (size_t i = 40; i < 90; ++i)
            changed[i] ^= 0xFF;
        ASSERT_TRUE(WriteFruChanges(satellite, 0x30, 0, image, changed, &cause)) << cause;
        EXPECT_EQ(satellite.image_, changed);
        for (const auto& request : satellite.requests) {
            EXPECT_LE(request.size(), kMaxIpmbRequestData);
            if (request.size() == 4) {  // a read: its answer, count byte included, fits too
                // The answer is completion code, count byte and data: a read of 5 bytes is
                // answered with 7.
                EXPECT_LE(1u + 1u + request[3], kMaxIpmbResponseData);
            }
        }
    }
}

}  // namespace
