#include "id_view.h"

#include <string>
#include <vector>

#include "translation.h"
#include "vex/strings.h"
#include "vex/xmldef.h"

namespace {

// Status words that report a failed or degraded part.
bool IsFaultWord(const std::string& word) {
    static const char* const kMarks[] = {"Fail",        "(KO)",          "NotRedundant",
                                         "NotBalanced", "Fault",         "OverCurrent",
                                         "OverHeat",    "MisConfigured", "Denied"};
    for (const char* mark : kMarks)
        if (word.find(mark) != std::string::npos)
            return true;
    return false;
}

// Words of a status text, each failed one marked "!", and FAULT at the end when any was.
std::string MarkWords(const std::vector<std::string>& words) {
    std::string text;
    bool fault = false;
    for (const std::string& word : words) {
        const bool failed = IsFaultWord(word);
        fault |= failed;
        text += (text.empty() ? "" : " ") + (failed ? "!" + word : word);
    }
    return fault ? text + "  FAULT" : text;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while ((start = text.find_first_not_of(' ', start)) != std::string::npos) {
        const size_t end = text.find(' ', start);
        words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

struct Prop {
    std::string name;
    std::string value;
};

std::string Get(const std::vector<Prop>& props, const char* name) {
    for (const Prop& p : props)
        if (p.name == name)
            return p.value;
    return "-";
}

// One power supply or switch: its properties and status words.
struct Part {
    std::vector<Prop> props;
    std::vector<std::string> words;
};

struct ChassisView {
    std::vector<Prop> own;  // identity and controller values
    std::vector<std::string> controllerWords;
    std::vector<Part> supplies;
    std::vector<Part> switches;
    std::vector<std::string> blades;
    std::vector<const XmlObject*> enclosures;
};

// The chassis properties come in a fixed order: identity up to the ICMB address, then the
// management processor, the controller, and the parts, each part opened by its first
// property and followed by its status words.
ChassisView Collect(const XmlObject& chassis) {
    ChassisView view;
    enum { kIdentity, kHealth, kSupply, kSwitch } state = kIdentity;
    std::string bladeManufacturer;
    for (const XmlObject& child : chassis.GetObjects()) {
        if (child.GetTag() == xmldef::structure) {
            view.enclosures.push_back(&child);
            continue;
        }
        const std::string name = child.GetAttributeValue(xmldef::name);
        const std::string value = child.GetAttributeValue(xmldef::value);
        if (name == "chassisICMBAddr" && state == kIdentity) {
            view.own.push_back({name, value});
            state = kHealth;
        } else if (name == "ctrlReg") {
            view.supplies.push_back({});
            state = kSupply;
        } else if (name == "switchType") {
            view.switches.push_back({});
            state = kSwitch;
        } else if (state != kIdentity && name == "manufacturerID") {
            bladeManufacturer = value;
            continue;
        } else if (state != kIdentity && name == "productID") {
            view.blades.push_back(strprintf(Tr("product %s (manufacturer %s)").c_str(),
                                            value.c_str(), bladeManufacturer.c_str()));
            continue;
        }
        if (name == "bitBucket") {
            if (state == kSupply)
                view.supplies.back().words.push_back(value);
            else if (state == kSwitch)
                view.switches.back().words.push_back(value);
            else
                view.controllerWords.push_back(value);
        } else if (state == kSupply) {
            view.supplies.back().props.push_back({name, value});
        } else if (state == kSwitch) {
            view.switches.back().props.push_back({name, value});
        } else {
            view.own.push_back({name, value});
        }
    }
    return view;
}

void PrintChassis(const XmlObject& chassis, FILE* out) {
    const ChassisView v = Collect(chassis);
    const std::string serial = Get(v.own, "serialNumber");
    std::fprintf(out, "%s  %s  %s\n", chassis.GetAttributeValue(xmldef::caption).c_str(),
                 Get(v.own, "chassisType").c_str(), Get(v.own, "chassisName").c_str());
    std::fprintf(out, Tr("  serial %s  firmware %s  power zone %s  address %s\n").c_str(),
                 serial.substr(0, serial.find_last_not_of(' ') + 1).c_str(),
                 Get(v.own, "chassisCtrlrFWRev").c_str(), Get(v.own, "powerZone").c_str(),
                 Get(v.own, "chassisICMBAddr").c_str());
    if (Get(v.own, "NrvFWRev") != "-")
        std::fprintf(out,
                     Tr("  management processor (this server)  firmware %s  IPMI %s\n").c_str(),
                     Get(v.own, "NrvFWRev").c_str(), Get(v.own, "NrvIPMIName").c_str());
    if (Get(v.own, "voldA") != "-") {
        std::fprintf(
            out,
            Tr("  blade enclosure controller  temp %s  volt A %s  volt B %s  slots %s\n").c_str(),
            Get(v.own, "curTemp").c_str(), Get(v.own, "voldA").c_str(), Get(v.own, "voltB").c_str(),
            Get(v.own, "netSlotType").c_str());
        for (const char* fuses : {"fuseStatA", "fuseStatB", "netFuseStatA", "netFuseStatB"})
            std::fprintf(out, "    %-12s %s\n", fuses, MarkWords(Split(Get(v.own, fuses))).c_str());
    }
    if (Get(v.own, "tempA") != "-")
        std::fprintf(out, Tr("  power supply controller  temp %s  A %s  B %s\n    %s\n").c_str(),
                     Get(v.own, "curTemp").c_str(), Get(v.own, "tempA").c_str(),
                     Get(v.own, "tempB").c_str(), MarkWords(v.controllerWords).c_str());
    for (size_t i = 0; i < v.supplies.size(); ++i) {
        const Part& s = v.supplies[i];
        std::fprintf(
            out, Tr("  power supply %zu  output %s  line %s V  firmware %s  status %s\n").c_str(),
            i + 1, Get(s.props, "outCur").c_str(), Get(s.props, "lineVolts").c_str(),
            Get(s.props, "fwRev").c_str(), s.words.empty() ? "-" : MarkWords(s.words).c_str());
    }
    for (size_t i = 0; i < v.switches.size(); ++i)
        std::fprintf(out, Tr("  switch %zu  %s  %s\n").c_str(), i + 1,
                     Get(v.switches[i].props, "switchType").c_str(),
                     MarkWords(v.switches[i].words).c_str());
    for (const std::string& blade : v.blades)
        std::fprintf(out, Tr("  blade  %s\n").c_str(), blade.c_str());
    for (const XmlObject* enclosure : v.enclosures) {
        std::vector<Prop> props;
        for (const XmlObject& p : enclosure->GetObjects())
            props.push_back(
                {p.GetAttributeValue(xmldef::name), p.GetAttributeValue(xmldef::value)});
        std::fprintf(out, Tr("  %s  serial %s  part %s  assembly %s  rev %s  (I2C %s)\n").c_str(),
                     enclosure->GetAttributeValue(xmldef::caption).c_str(),
                     Get(props, "EnclosureSerialNumber").c_str(),
                     Get(props, "EnclosureSparePartNumber").c_str(),
                     Get(props, "EnclosureAssemblyPartNumber").c_str(),
                     Get(props, "EnclosureAutorev").c_str(),
                     Get(props, "EnclosureI2CAddr").c_str());
    }
}

}  // namespace

bool IsRackDevice(const XmlObject& device) {
    return device.GetAttributeValue(xmldef::class_x) == "rack";
}

void PrintRackView(const XmlObject& device, FILE* out) {
    const auto chassis = device.FindObjects(xmldef::structure);
    std::fprintf(out, Tr("rack \"%s\": %zu chassis\n").c_str(),
                 device.GetAttributeValue(xmldef::description).c_str(), chassis.size());
    for (const XmlObject* c : chassis)
        PrintChassis(*c, out);
}
