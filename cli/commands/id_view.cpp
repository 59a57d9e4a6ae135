/*
 * Prints an identified rack as indented text, working from the rack down to its chassis and their
 * parts. The heading counts the chassis, then each one prints its identity and hands its parts on
 * one by one, together with how many of that kind it reported. Status words are picked by group
 * and joined into one string, which marks the faulty ones and ends in FAULT when there are any.
 * Nothing is stored between calls: everything is read from the rack passed in and written to the
 * given stream.
 */
#include "commands/id_view.h"

#include <string>
#include <vector>

#include "shell/translation.h"
#include "vex/strings.h"
#include "view/result_view.h"

namespace {

// The words, each fault marked "!", and FAULT at the end when any was.
std::string MarkWords(const std::vector<const StatusWord*>& words) {
    // A normal word "ok" and a faulty word "hot" give "ok !hot  FAULT"; an empty list gives an
    // empty string without the marker.
    std::string text;
    bool fault = false;
    for (const StatusWord* word : words) {
        fault |= word->fault;
        text += (text.empty() ? "" : " ") + (word->fault ? "!" + word->word : word->word);
    }
    return fault ? text + Tr("  FAULT") : text;
}

// The result points into part.status and keeps its order, so it is valid only while the part
// exists unchanged. A group without words gives an empty list.
std::vector<const StatusWord*> Group(const Part& part, const std::string& group) {
    std::vector<const StatusWord*> words;
    for (const StatusWord& word : part.status)
        if (word.group == group)
            words.push_back(&word);
    return words;
}

// A supply or switch is listed without its bay (an empty bay and one whose query failed are
// both left out), so it is named by its place among those reported, never as a bay.
void PrintPart(const Part& part, int reportedOfKind, FILE* out) {
    // Looks up a field by name and passes it through OrDash for display. The string it returns is
    // a temporary that lasts until the fprintf call ends, which is why c_str() can be used
    // directly in the arguments.
    auto get = [&part](const char* name) { return OrDash(part.Get(name)); };
    switch (part.kind) {
        case PartKind::kManagementProcessor:
            // The translated format must keep the same conversions in the same order, because
            // fprintf matches them to the arguments by position. This holds for every Tr format
            // here.
            std::fprintf(out,
                         Tr("  management processor (this server)  firmware %s  IPMI %s\n").c_str(),
                         get("NrvFWRev").c_str(), get("NrvIPMIName").c_str());
            break;
        case PartKind::kBladeEnclosureController:
            std::fprintf(
                out,
                Tr("  blade enclosure controller  temp %s  volt A %s  volt B %s  slots %s\n")
                    .c_str(),
                get("curTemp").c_str(), get("voldA").c_str(), get("voltB").c_str(),
                get("netSlotType").c_str());
            // Each fuse group has its own line and so its own FAULT marker. The label is padded to
            // 12 characters, the length of "netFuseStatA", so the words line up.
            for (const char* fuses : {"fuseStatA", "fuseStatB", "netFuseStatA", "netFuseStatB"})
                std::fprintf(out, "    %-12s %s\n", fuses, MarkWords(Group(part, fuses)).c_str());
            break;
        case PartKind::kPowerSupplyController:
            std::fprintf(
                out,
                Tr("  power supply controller  temp %s  temp A %s  temp B %s\n    %s\n").c_str(),
                get("curTemp").c_str(), get("tempA").c_str(), get("tempB").c_str(),
                MarkWords(Group(part, "bitBucket")).c_str());
            break;
        case PartKind::kPowerSupply:
            // number is cast to size_t because the format uses %zu, while reportedOfKind stays an
            // int for %d; changing either type means changing the format and its translations.
            std::fprintf(
                out,
                Tr("  supply %zu of %d reported  output %s  line %s V  firmware %s  status %s\n")
                    .c_str(),
                static_cast<size_t>(part.number), reportedOfKind, get("outCur").c_str(),
                get("lineVolts").c_str(), get("fwRev").c_str(),
                part.status.empty() ? "-" : MarkWords(Group(part, "bitBucket")).c_str());
            break;
        case PartKind::kSwitch:
            std::fprintf(out, Tr("  switch %zu of %d reported  %s  %s\n").c_str(),
                         static_cast<size_t>(part.number), reportedOfKind,
                         get("switchType").c_str(), MarkWords(Group(part, "bitBucket")).c_str());
            break;
        case PartKind::kBlade:
            std::fprintf(out, Tr("  blade  %s\n").c_str(),
                         strprintf(Tr("product %s (manufacturer %s)").c_str(),
                                   get("productID").c_str(), get("manufacturerID").c_str())
                             .c_str());
            break;
        case PartKind::kEnclosureComponent:
            // With no readable FRU data there are no identity fields to show, so the component is
            // named by its number and the break skips the normal line. The FAULT text is the same
            // translated string that MarkWords uses.
            if (part.FruUnreadable()) {
                std::fprintf(
                    out, "%s%s\n",
                    strprintf(Tr("  enclosure component %d: FRU data could not be read").c_str(),
                              part.number)
                        .c_str(),
                    Tr("  FAULT").c_str());
                break;
            }
            std::fprintf(
                out, Tr("  %s  serial %s  part %s  assembly %s  rev %s  (I2C %s)\n").c_str(),
                ("Enclosure - " + part.Get("EnclosureProductName")).c_str(),
                get("EnclosureSerialNumber").c_str(), get("EnclosureSparePartNumber").c_str(),
                get("EnclosureAssemblyPartNumber").c_str(), get("EnclosureAutorev").c_str(),
                get("EnclosureI2CAddr").c_str());
            break;
    }
}

// A chassis that was not reported prints only its index and returns, because it has no identity or
// parts to show.
void PrintChassis(const IdentifiedChassis& chassis, FILE* out) {
    if (!chassis.reported) {
        std::fprintf(out, Tr("Rack Chassis %d: not reported\n").c_str(), chassis.index);
        return;
    }
    auto get = [&chassis](const char* name) { return OrDash(chassis.Get(name)); };
    const std::string serial = get("serialNumber");
    std::fprintf(out, "Rack Chassis %d  %s  %s\n", chassis.index, get("chassisType").c_str(),
                 get("chassisName").c_str());
    // Trailing blanks are cut from the serial: in "AB12  " the last other character is at index 3,
    // so 4 characters remain. For a serial of blanks only, find_last_not_of returns npos, and
    // adding 1 wraps to 0, which gives an empty string.
    std::fprintf(out, Tr("  serial %s  firmware %s  power zone %s  address %s\n").c_str(),
                 serial.substr(0, serial.find_last_not_of(' ') + 1).c_str(),
                 get("chassisCtrlrFWRev").c_str(), get("powerZone").c_str(),
                 get("chassisICMBAddr").c_str());
    for (const Part& part : chassis.parts) {
        // Counts the parts of the same kind, this one included, so the total is at least 1. With
        // two supplies and one switch, each supply line says "of 2" and the switch line "of 1".
        int ofKind = 0;
        for (const Part& other : chassis.parts)
            ofKind += other.kind == part.kind;
        PrintPart(part, ofKind, out);
    }
}

}  // namespace

void PrintRackView(const IdentifiedRack& rack, FILE* out) {
    // The heading counts every chassis the view lists, reported or not, as the report's
    // summary does ("3 chassis, 1 not reported").
    const int listed = static_cast<int>(rack.chassis.size());
    // Each bool adds 0 or 1: with three chassis listed and two reported, missing is 1.
    int reported = 0;
    for (const IdentifiedChassis& chassis : rack.chassis)
        reported += chassis.reported;
    const int missing = listed - reported;
    std::fprintf(out, Tr("rack \"%s\": %d chassis").c_str(), OrDash(rack.name).c_str(), listed);
    if (missing > 0)
        std::fprintf(out, Tr(", %d not reported").c_str(), missing);
    // The newline is written separately because the "not reported" part before it is optional.
    std::fprintf(out, "\n");
    for (const IdentifiedChassis& chassis : rack.chassis)
        PrintChassis(chassis, out);
}
