// Racks of simulated BMCs and their rack files. The rack most tests use: a blade enclosure
// (key 0x0010, kind 2) and a power supply enclosure (key 0x0020, kind 3), each with its own
// BMC, satellite controllers on IPMB and FRU images made by the tests' FRU image builder
// (this server sits in the blade enclosure, slot byte 0x80). And racks of up to 12 such
// chassis, each with serial, firmware and power zone of its own.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fru/fru_image_builder.h"
#include "ipmi_sim_fixture.h"

namespace ipmitest {

// A component's FRU image: chassis area (part, serial) and board area (maker, product,
// serial, part, file ID).
inline Bytes ComponentFru(const std::string& product, const std::string& serial,
                          const std::string& chassisSerial = "CS000000") {
    using namespace frutest;
    ImageParts parts;
    parts.chassis = ChassisArea(Concat({Text8("CH-PART-01"), Text8(chassisSerial)}));
    parts.board = BoardArea(Concat(
        {Text8("Acme"), Text8(product), Text8(serial), Text8("634921-001"), Text8("fru-v1")}));
    return Image(parts, 256);
}

// SDR repository records: a FRU device locator of a logical FRU device (type 0x11) and a
// management controller device locator (type 0x12), each with its device ID string.
inline Bytes Locator(uint8_t type, uint16_t id, uint8_t controller, uint8_t fru,
                     const std::string& name) {
    Bytes r = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0x51, type, 0};
    if (type == 0x11)
        r.insert(r.end(), {controller, fru, 0x80, 0x00, 0x00, 0x10, 0x00, 0x07, 0x01, 0x00});
    else
        r.insert(r.end(), {controller, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x01, 0x00});
    r.push_back(static_cast<uint8_t>(0xC0 | name.size()));
    r.insert(r.end(), name.begin(), name.end());
    r[4] = static_cast<uint8_t>(r.size() - 5);
    return r;
}

struct ChassisPlan {
    uint16_t key;
    int kind;
    int powerZone;
    std::string name;
    std::string serial;  // the chassis's own (FRU device 0 of its BMC)
    BmcSpec bmc;
    std::string mappings;  // rack file elements inside <chassis>
};

inline std::vector<ChassisPlan> TwoChassis() {
    ChassisPlan blade{0x0010, 2, 1, "Blade A", "ENCA000001", {}, ""};
    blade.bmc.fwMajor = 2;
    blade.bmc.fwMinor = 0x14;
    blade.bmc.frus = {ComponentFru("Enclosure A", "X", "ENCA000001"),
                      ComponentFru("Server Blade", "BLADE00001")};
    Satellite mp;
    mp.address = 0x30;
    mp.fru = ComponentFru("Midplane", "MIDPL00001");
    blade.bmc.satellites = {mp};
    blade.mappings =
        "    <managementProcessor device=\"1\" controller=\"0x30\"/>\n"
        "    <device number=\"1\" fru=\"1\"/>\n"
        "    <device number=\"9\" controller=\"0x30\" fru=\"0\"/>\n";

    ChassisPlan power{0x0020, 3, 2, "Power B", "PSE000000002", {}, ""};
    power.bmc.fwMajor = 3;
    power.bmc.fwMinor = 0x01;
    power.bmc.frus = {ComponentFru("Power Enclosure", "X", "PSE000000002"),
                      ComponentFru("Power Supply Controller", "PSC0000001")};
    Satellite ps;
    ps.address = 0x32;
    ps.fru = ComponentFru("Power Supply", "PSU0000001");
    power.bmc.satellites = {ps};
    power.bmc.supplySensors = {0x40, 0x41};
    power.mappings =
        "    <device number=\"11\" fru=\"1\"/>\n"
        "    <device number=\"13\" controller=\"0x32\" fru=\"0\"/>\n"
        "    <supply position=\"1\" sensor=\"0x40\"/>\n"
        "    <supply position=\"2\" sensor=\"0x41\"/>\n"
        "    <supply position=\"3\" empty=\"true\"/>\n"
        "    <supply position=\"4\" empty=\"true\"/>\n"
        "    <supply position=\"5\" empty=\"true\"/>\n"
        "    <supply position=\"6\" empty=\"true\"/>\n";
    return {blade, power};
}

// n chassis: the two above, then alternately more of each kind, each with keys 0x0010,
// 0x0020, ..., serials ENC00000nn, firmware 1.nn and power zones 1 to 4 of their own.
inline std::vector<ChassisPlan> ManyChassis(size_t n) {
    const std::vector<ChassisPlan> two = TwoChassis();
    std::vector<ChassisPlan> plan;
    for (size_t i = 0; i < n; ++i) {
        ChassisPlan c = two[i % 2];
        char text[40];
        c.key = static_cast<uint16_t>(0x10 * (i + 1));
        std::snprintf(text, sizeof(text), "ENC00000%02zu", i);
        c.serial = text;
        c.bmc.frus[0] = ComponentFru(i % 2 == 0 ? "Enclosure" : "Power Enclosure", "X", c.serial);
        c.bmc.fwMajor = 1;
        c.bmc.fwMinor = static_cast<uint8_t>(((i / 10) << 4) | (i % 10));  // BCD
        c.powerZone = static_cast<int>(1 + i % 4);
        std::snprintf(text, sizeof(text), "Chassis %zu", i);
        c.name = text;
        plan.push_back(c);
    }
    return plan;
}

// The BMCs of a plan, started; and the rack file (with its credentials file, mode 600)
// in `folder`. A port of 0 in `ports` keeps that BMC's own port.
class RackUnderTest {
  public:
    RackUnderTest(std::vector<ChassisPlan> plan, const std::string& folder)
        : plan_(std::move(plan)), folder_(folder) {
        for (const ChassisPlan& c : plan_) {
            bmcs_.push_back(std::make_unique<SimulatedBmc>(c.bmc));
        }
    }

    bool Start(std::string* error) {
        for (auto& bmc : bmcs_) {
            if (!bmc->Start(error))
                return false;
        }
        return true;
    }

    SimulatedBmc& bmc(size_t i) { return *bmcs_[i]; }
    size_t size() const { return bmcs_.size(); }

    // The rack file; `portOf` may replace a BMC's port, `passwordOf` its password.
    std::string WriteRackFile(
        const std::string& server = "<server chassis=\"0x0010\" slot=\"0x80\"/>",
        int timeoutMs = 300, const std::vector<int>& ports = {},
        const std::vector<std::string>& passwords = {}) {
        std::string xml =
            "<ipmiRack name=\"Lab rack\" credentials=\"credentials\">\n  " + server + "\n";
        std::string credentials = "# chassis key, password\n";
        for (size_t i = 0; i < plan_.size(); ++i) {
            const ChassisPlan& c = plan_[i];
            char key[8];
            std::snprintf(key, sizeof(key), "0x%04x", c.key);
            const int port = i < ports.size() && ports[i] != 0 ? ports[i] : bmcs_[i]->port();
            xml += std::string("  <chassis key=\"") + key + "\" kind=\"" + std::to_string(c.kind) +
                   "\" powerZone=\"" + std::to_string(c.powerZone) + "\" name=\"" + c.name +
                   "\">\n    <bmc host=\"127.0.0.1\" port=\"" + std::to_string(port) +
                   "\" user=\"" + c.bmc.user + "\" timeoutMs=\"" + std::to_string(timeoutMs) +
                   "\"/>\n" + c.mappings + "  </chassis>\n";
            credentials += std::string(key) + " " +
                           (i < passwords.size() ? passwords[i] : c.bmc.password) + "\n";
        }
        xml += "</ipmiRack>\n";
        const std::string rack = folder_ + "/rack.xml";
        Write(rack, xml, 0644);
        Write(folder_ + "/credentials", credentials, 0600);
        return rack;
    }

  private:
    static void Write(const std::string& path, const std::string& text, int mode) {
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        chmod(path.c_str(), static_cast<mode_t>(mode));
    }

    std::vector<ChassisPlan> plan_;
    std::string folder_;
    std::vector<std::unique_ptr<SimulatedBmc>> bmcs_;
};

}  // namespace ipmitest
