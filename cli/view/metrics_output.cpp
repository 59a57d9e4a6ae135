/*
 * Renders discovered racks as gauges in the Prometheus text format. RackMetrics walks racks,
 * chassis and parts and hands each sample to a Writer, which files it under its metric family;
 * only at the end is the text put together, in the order of the family table. This detour is
 * needed because the format wants all lines of a family in one group, while the walk meets the
 * families mixed.
 */
#include "view/metrics_output.h"

#include <cstdlib>
#include <map>
#include <utility>

namespace {

using Labels = std::vector<std::pair<std::string, std::string>>;

// The name is also the key under which Writer finds the samples, so it must match the string given
// to Add exactly.
struct Family {
    const char* name;
    const char* help;
};

// In the order they are written.
const Family kFamilies[] = {
    {"vexhost_rack_discovery_success", "1 when the rack was discovered, 0 when it failed"},
    {"vexhost_rack_info", "The discovered rack (value 1)"},
    {"vexhost_chassis_reported", "1 for a reported chassis, 0 for one the report left out"},
    {"vexhost_chassis_info", "A reported chassis and its identity (value 1)"},
    {"vexhost_chassis_fault", "1 when the chassis has a faulty part or was not reported"},
    {"vexhost_part_fault", "1 when the part reports a fault"},
    {"vexhost_fault", "One reported fault: a status word of a part (value 1)"},
    {"vexhost_firmware_info", "Firmware revision of a controller or power supply (value 1)"},
    {"vexhost_temperature_celsius", "Temperature"},
    {"vexhost_temperature_threshold_celsius", "Temperature threshold of a power supply sensor"},
    {"vexhost_temperature_fail_celsius", "Temperature at which a power supply sensor fails"},
    {"vexhost_voltage_volts", "Blade enclosure controller voltage"},
    {"vexhost_power_supply_output_current",
     "Power supply output current, as the supply reports it"},
    {"vexhost_power_supply_line_voltage_volts", "Power supply line voltage"},
};

// Label values stand in double quotes, so a backslash or quote gets a backslash before it and a
// line break becomes \n; a raw one would split the sample line.
std::string Escape(const std::string& value) {
    std::string text;
    for (char c : value) {
        if (c == '\\' || c == '"')
            text += '\\';
        if (c == '\n') {
            text += "\\n";
            continue;
        }
        text += c;
    }
    return text;
}

// A decimal number, or false.
bool Number(const std::string& text, long& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be consumed: "28" is accepted, while "28C" stops at the C and is
    // refused.
    return end != nullptr && *end == '\0';
}

// "28, 60, 70": current, threshold and fail.
std::vector<long> Numbers(const std::string& text) {
    // For "28, 60, 70" the first comma is at 2, giving 28; the next item starts at 3, its blank is
    // skipped, and 60 is read from 4; the last runs to the end of the text.
    std::vector<long> numbers;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        long value;
        const size_t first = text.find_first_not_of(' ', start);
        // An item that is blank or no number is left out, which shortens the result, so callers
        // must check the size before trusting positions.
        if (first < end && Number(text.substr(first, end - first), value))
            numbers.push_back(value);
        start = end + 1;
    }
    return numbers;
}

class Writer {
  public:
    // Builds one line such as vexhost_chassis_fault{device="r",chassis="1"} 0 and appends it to
    // its family. A family that is not in kFamilies would be stored but never written, so a new
    // metric needs an entry there.
    void Add(const char* family, const Labels& labels, long value) {
        std::string line = family;
        if (!labels.empty()) {
            line += '{';
            for (size_t i = 0; i < labels.size(); ++i)
                line += (i ? "," : "") + labels[i].first + "=\"" + Escape(labels[i].second) + '"';
            line += '}';
        }
        samples[family] += line + ' ' + std::to_string(value) + '\n';
    }
    // A decimal property as a sample; nothing when it is not a number.
    void AddIf(const char* family, const Labels& labels, const std::string& text) {
        // Left unset on purpose: it is read only after Number has returned true and filled it.
        long value;
        if (Number(text, value))
            Add(family, labels, value);
    }
    std::string Text() const {
        std::string text;
        for (const Family& family : kFamilies) {
            // The HELP and TYPE lines are written even for a family without samples, so the set of
            // families in the output is the same for every rack.
            text += std::string("# HELP ") + family.name + ' ' + family.help + '\n';
            text += std::string("# TYPE ") + family.name + " gauge\n";
            auto found = samples.find(family.name);
            if (found != samples.end())
                text += found->second;
        }
        return text;
    }

  private:
    std::map<std::string, std::string> samples;
};

// Takes the labels by value and returns the longer set, so the caller's set is untouched and can
// be the base of several samples.
Labels With(Labels labels, const char* name, const std::string& value) {
    labels.emplace_back(name, value);
    return labels;
}

void AddPart(Writer& out, const Labels& chassis, const Part& part) {
    const Labels labels = With(chassis, "part", part.Id());
    // Every part gives a fault sample, 0 or 1, whatever its kind; the switch then adds readings
    // for the kinds that have them.
    out.Add("vexhost_part_fault", With(labels, "kind", PartKindName(part.kind)), part.HasFault());
    switch (part.kind) {
        case PartKind::kManagementProcessor:
            out.Add("vexhost_firmware_info", With(labels, "version", part.Get("NrvFWRev")), 1);
            break;
        case PartKind::kBladeEnclosureController:
            out.AddIf("vexhost_temperature_celsius", With(labels, "sensor", "current"),
                      part.Get("curTemp"));
            out.AddIf("vexhost_voltage_volts", With(labels, "rail", "A"), part.Get("voldA"));
            out.AddIf("vexhost_voltage_volts", With(labels, "rail", "B"), part.Get("voltB"));
            break;
        case PartKind::kPowerSupplyController:
            // Three readings share one family here, and the sensor label is what keeps them
            // separate series.
            out.AddIf("vexhost_temperature_celsius", With(labels, "sensor", "current"),
                      part.Get("curTemp"));
            out.AddIf("vexhost_temperature_celsius", With(labels, "sensor", "a"),
                      part.Get("tempA"));
            out.AddIf("vexhost_temperature_celsius", With(labels, "sensor", "b"),
                      part.Get("tempB"));
            break;
        // The braces give this case its own scope; without them the jump to default would cross
        // the initialisation of the arrays and not compile.
        case PartKind::kPowerSupply: {
            out.Add("vexhost_firmware_info", With(labels, "version", part.Get("fwRev")), 1);
            out.AddIf("vexhost_power_supply_output_current", labels, part.Get("outCur"));
            out.AddIf("vexhost_power_supply_line_voltage_volts", labels, part.Get("lineVolts"));
            const std::pair<const char*, const char*> sensors[] = {{"input", "inTemp"},
                                                                   {"output", "outTemp"}};
            for (const auto& sensor : sensors) {
                const std::vector<long> values = Numbers(part.Get(sensor.second));
                // With other than three numbers it is unclear which one is missing, so the sensor
                // is skipped entirely. An inTemp of "28, 60, 70" gives 28 as temperature, 60 as
                // threshold and 70 as fail, all with sensor="input".
                if (values.size() != 3)
                    continue;
                const Labels named = With(labels, "sensor", sensor.first);
                out.Add("vexhost_temperature_celsius", named, values[0]);
                out.Add("vexhost_temperature_threshold_celsius", named, values[1]);
                out.Add("vexhost_temperature_fail_celsius", named, values[2]);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

std::string RackMetrics(const std::vector<IdentifiedRack>& racks, bool discovered) {
    Writer out;
    // Written before the loop and independent of it, so a failed discovery with no racks still
    // yields a valid text with this sample at 0.
    out.Add("vexhost_rack_discovery_success", {}, discovered ? 1 : 0);
    for (const IdentifiedRack& rack : racks) {
        const Labels device = {{"device", rack.device}};
        out.Add("vexhost_rack_info", With(device, "rack", rack.name), 1);
        // Fetched once per rack, then used twice: for the single fault samples and for the flag of
        // each chassis below.
        const std::vector<Fault> faults = rack.Faults();
        for (const Fault& fault : faults)
            out.Add("vexhost_fault",
                    With(With(With(With(device, "chassis", std::to_string(fault.chassis)), "part",
                                   fault.part),
                              "group", fault.group),
                         "status", fault.word),
                    1);
        for (const IdentifiedChassis& chassis : rack.chassis) {
            const Labels labels = With(device, "chassis", std::to_string(chassis.index));
            out.Add("vexhost_chassis_reported", labels, chassis.reported);
            bool fault = false;
            for (const Fault& each : faults)
                fault |= each.chassis == chassis.index;
            out.Add("vexhost_chassis_fault", labels, fault);
            // The reported and fault samples are already out at this point, so a chassis that was
            // left out still shows up in both; its identity and parts are skipped.
            if (!chassis.reported)
                continue;
            Labels info = With(labels, "kind", chassis.Kind());
            for (const auto& field :
                 {std::make_pair("name", "chassisName"), std::make_pair("serial", "serialNumber"),
                  std::make_pair("product_id", "productID"),
                  std::make_pair("icmb_address", "chassisICMBAddr"),
                  std::make_pair("power_zone", "powerZone")}) {
                std::string value = chassis.Get(field.second);
                // Cuts trailing blanks: in "AB12  " the last other character is at 3, so the text
                // is erased from 4. For an empty or blank value find_last_not_of returns npos, and
                // adding 1 wraps to 0, which clears the text.
                value.erase(value.find_last_not_of(' ') + 1);
                // Each round extends the same set, so one info sample ends up with all five fields
                // as labels, empty ones included.
                info = With(info, field.first, value);
            }
            out.Add("vexhost_chassis_info", info, 1);
            // The controller's revision is a property of the chassis, so it gets a fixed part
            // label to sit beside the revisions AddPart writes in this family.
            out.Add("vexhost_firmware_info",
                    With(With(labels, "part", "chassisController"), "version",
                         chassis.Get("chassisCtrlrFWRev")),
                    1);
            for (const Part& part : chassis.parts)
                AddPart(out, labels, part);
        }
    }
    return out.Text();
}
