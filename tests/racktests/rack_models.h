// Small rack models for the simulator, written for one test each.
#pragma once

#include <string>

namespace racktest {

struct HealthRack {
    const char* supplyStatus[6] = {"0x03", "0x03", "0x03", "0x03", "0x03", "0x03"};
    const char* redundancy = "0x0000";
    const char* faults = "";  // <fault .../> elements
    bool serverInPowerEnclosure = false;
};

// A blade enclosure (ICMB 0x0010, chassis 0) and a power supply enclosure (ICMB 0x0030,
// chassis 1, one component at I2C 0x0E holding serial number PM4400123); the server sits
// in the blade enclosure unless told otherwise.
inline std::string HealthRackModel(const HealthRack& rack) {
    const std::string server = rack.serverInPowerEnclosure ? "0x0030" : "0x0010";
    const std::string processor = "<managementProcessor device=\"1\"/>";
    std::string text = "<rack name=\"Health Rack\"><server chassis=\"" + server +
                       "\" slot=\"0x80\"/>"
                       "<chassis recordId=\"1\" productId=\"2\" icmb=\"0x0010\" serial=\"BE01\" "
                       "fwMajor=\"2\" fwMinor=\"0x10\" powerZone=\"1\">" +
                       (rack.serverInPowerEnclosure ? "" : processor) +
                       "</chassis>"
                       "<chassis recordId=\"2\" productId=\"3\" icmb=\"0x0030\" serial=\"PS01\" "
                       "fwMajor=\"1\" fwMinor=\"0x25\" powerZone=\"1\">" +
                       (rack.serverInPowerEnclosure ? processor : "") + "<pimbo redundancy=\"" +
                       rack.redundancy + "\"/>";
    for (int i = 0; i < 6; ++i)
        text += "<supply position=\"" + std::to_string(i + 1) + "\" status=\"" +
                rack.supplyStatus[i] + "\"/>";
    text +=
        "<component device=\"11\"><chassisArea><serialNumber>NX3P0011</serialNumber>"
        "</chassisArea><boardArea><manufacturer>Nordlys</manufacturer>"
        "<productName>PMM</productName><serialNumber>PM4400123</serialNumber>"
        "</boardArea></component></chassis><faults>" +
        std::string(rack.faults) + "</faults></rack>";
    return text;
}

}  // namespace racktest
