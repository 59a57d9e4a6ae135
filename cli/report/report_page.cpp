/*
 * Builds the whole rack report as one HTML string, with its style and script inline. ReportPage
 * joins the sections in reading order: header, summary, drawing, enclosures, tests. The sections
 * are tied together by element ids: a fault or failed test in the summary links to the row that a
 * later section writes, so both sides must form the id the same way. Most helpers return finished
 * HTML, whose text was escaped when it was put in, while the names, labels and states they start
 * from are plain text; knowing which is which matters in every concatenation.
 */
#include "report/report_page.h"

#include <sys/random.h>

#include <cerrno>
#include <map>

#include "report/html_text.h"
#include "report/rack_drawing.h"
#include "report/rack_positions.h"
#include "report/report_style.h"
#include "shell/translation.h"
#include "vex/strings.h"
#include "vex/xmldef.h"

namespace {

// What the tables call the properties of the identification (translated when shown).
const std::map<std::string, const char*>& Labels() {
    // Built once, on the first call. A key has to match the property's name exactly, case
    // included. Several keys may share a label, as serialNumber and EnclosureSerialNumber do.
    static const std::map<std::string, const char*> labels = {
        {"chassisType", N_("Type")},
        {"productID", N_("Product ID")},
        {"recordID", N_("Record ID")},
        {"manufacturerID", N_("Manufacturer ID")},
        {"serialNumber", N_("Serial number")},
        {"chassisName", N_("Name")},
        {"chassisCtrlrFWRev", N_("Controller firmware")},
        {"powerZone", N_("Power zone")},
        {"chassisICMBAddr", N_("ICMB address")},
        {"NrvFWRev", N_("Firmware")},
        {"NrvIDName", N_("Device ID")},
        {"NrvRevName", N_("Device revision")},
        {"NrvIPMIName", N_("IPMI version")},
        {"NrvManIDName", N_("Manufacturer ID")},
        {"NrvProdIDName", N_("Product ID")},
        {"curTemp", N_("Temperature")},
        {"voldA", N_("Voltage A")},
        {"voltB", N_("Voltage B")},
        {"tempA", N_("Temperature A")},
        {"tempB", N_("Temperature B")},
        {"netSlotType", N_("Network slots")},
        {"fuseStatA", N_("Fuses A")},
        {"fuseStatB", N_("Fuses B")},
        {"netFuseStatA", N_("Network fuses A")},
        {"netFuseStatB", N_("Network fuses B")},
        {"bitBucket", N_("Status")},
        {"fru", N_("FRU data")},
        {"ctrlReg", N_("Control register")},
        {"outCur", N_("Output current")},
        {"maxOutCur", N_("Maximum output current")},
        {"minOutCur", N_("Minimum output current")},
        {"lineVolts", N_("Line voltage")},
        {"fwRev", N_("Firmware")},
        {"inTemp", N_("Input temperature (current, threshold, fail)")},
        {"outTemp", N_("Output temperature (current, threshold, fail)")},
        {"switchType", N_("Switch type")},
        {"EnclosureProductName", N_("Product")},
        {"EnclosureI2CAddr", N_("I2C address")},
        {"EnclosureIndex", N_("Device number")},
        {"EnclosureSerialNumber", N_("Serial number")},
        {"EnclosureAutorev", N_("Revision")},
        {"EnclosureAssemblyPartNumber", N_("Assembly part number")},
        {"EnclosureSparePartNumber", N_("Spare part number")},
    };
    return labels;
}

// Returns plain text. A property without an entry in the table is shown under its own name, so a
// new one still appears on the page.
std::string Label(const std::string& name) {
    const auto found = Labels().find(name);
    return found == Labels().end() ? name : Tr(found->second);
}

std::string Escaped(const std::string& text) {
    return HtmlText(text);
}

// Text from the rack in running text: escaped, and laid out on its own so that a
// right-to-left override in it cannot reverse what follows.
std::string Bdi(const std::string& text) {
    return "<bdi>" + HtmlText(text) + "</bdi>";
}

// The result starts with a blank, so it can follow a tag name or another attribute directly. An
// empty part leaves out data-part, which is how a whole enclosure is marked. The state goes in as
// it is, so pass a fixed word such as those of StateName.
std::string DataAttributes(int chassis, const std::string& part, const char* state) {
    std::string out = " data-chassis=\"" + std::to_string(chassis) + "\"";
    if (!part.empty())
        out += " data-part=\"" + Escaped(part) + "\"";
    out += " data-state=\"" + std::string(state) + "\"";
    return out;
}

// The two arguments differ: term is plain text and is escaped here, html must already be escaped
// and may hold elements.
std::string Fact(const std::string& term, const std::string& html) {
    return "<dt>" + Escaped(term) + "</dt><dd>" + html + "</dd>";
}

// Plain text: the title element and the heading each need their own wrapping for it.
std::string RackTitle(const IdentifiedRack& rack) {
    return rack.name.empty() ? rack.device : rack.name;
}

// The words of one status group; faults in bold with a warning sign and the word "fault".
std::string StatusWords(const Part& part, const std::string& group) {
    std::string out;
    for (const StatusWord& status : part.status) {
        if (status.group != group)
            continue;
        if (!out.empty())
            out += " ";
        // The attribute takes the word through Escaped and the visible text through Bdi, because
        // an element cannot stand inside an attribute value.
        if (status.fault)
            out += "<strong class=\"fault-word\" data-fault=\"" + Escaped(status.word) +
                   "\">\xE2\x9A\xA0 " + Bdi(status.word) + " (" + Escaped(Tr("fault")) +
                   ")</strong>";
        else
            out += Bdi(status.word);
    }
    return out;
}

// Tells Fields which properties are also spelled out as status words, so that it lists the words
// in place of the raw value.
bool IsStatusGroup(const Part& part, const std::string& name) {
    for (const StatusWord& status : part.status)
        if (status.group == name)
            return true;
    return false;
}

std::vector<std::string> StatusGroups(const Part& part) {
    std::vector<std::string> groups;
    // Compares with the last group only, so the words of a group must stand next to each other.
    // Groups A, A, B give A, B; A, B, A would give A twice, and each time StatusWords would list
    // all words of A.
    for (const StatusWord& status : part.status)
        if (groups.empty() || groups.back() != status.group)
            groups.push_back(status.group);
    return groups;
}

// The fields of a part as a definition list: its readings and identity, then its status
// words with their faults marked.
std::string Fields(const Part* part) {
    if (part == nullptr)
        return "";
    std::string out = "<dl class=\"facts fields\">";
    // Raw values of status groups are skipped here and come back as words in the loop below.
    for (const Property& property : part->properties)
        if (!IsStatusGroup(*part, property.name))
            out += Fact(Label(property.name), Escaped(property.value));
    for (const std::string& group : StatusGroups(*part))
        out += Fact(Label(group), StatusWords(*part, group));
    out += "</dl>";
    return out;
}

// "Chassis 1 · Blade Enclosure B · serial KB7-2210-A": the enclosure as an RMA form names it.
std::string EnclosureName(const IdentifiedChassis& chassis) {
    // The result is HTML and goes into headings and links unescaped. Name and serial each bring
    // their own separator, so a chassis with neither is just "Chassis 2".
    std::string out = Escaped(Tr("Chassis")) + " " + std::to_string(chassis.index);
    const std::string name = chassis.Get("chassisName");
    if (!name.empty())
        out += " \xC2\xB7 " + Bdi(name);
    const std::string serial = ChassisSerial(chassis);
    if (!serial.empty())
        out += " \xC2\xB7 " + Escaped(Tr("serial")) + " " + Bdi(serial);
    return out;
}

// What tells the part apart and what to order for it: its place where the answer gives
// one, its serial and spare part number where it links them, and for a supply, switch or
// blade the readings that tell it from its siblings on site.
std::string PartEvidence(const ShownPart& shown) {
    // Each entry is finished HTML; the join at the end adds only commas.
    std::vector<std::string> facts;
    const std::string place = PartPlace(shown);
    if (!place.empty())
        facts.push_back(Escaped(place));
    // A controller that did not answer has no part to read from, and the result is then empty.
    if (shown.part != nullptr) {
        const Part& part = *shown.part;
        // Drops empty values together with their label, so no "serial" stands without a number.
        // The label is only marked with N_ where it is passed and gets translated here.
        const auto add = [&](const char* label, const std::string& value) {
            if (!value.empty())
                facts.push_back(Escaped(Tr(label)) + " " + Bdi(value));
        };
        add(N_("serial"), part.Get("EnclosureSerialNumber"));
        add(N_("spare part"), part.Get("EnclosureSparePartNumber"));
        if (shown.kind == PartKind::kPowerSupply) {
            add(N_("output current"), part.Get("outCur"));
            add(N_("line voltage"), part.Get("lineVolts"));
            add(N_("firmware"), part.Get("fwRev"));
        } else if (shown.kind == PartKind::kSwitch) {
            add(N_("type"), part.Get("switchType"));
        } else if (shown.kind == PartKind::kBlade) {
            add(N_("product ID"), part.Get("productID"));
        }
        // A supply's status words (PSON ACOK Fail) are few and tell it apart; a switch's
        // are many, and its fault word follows anyway.
        std::string words;
        for (const StatusWord& status : part.status)
            if (status.group == "bitBucket")
                words += (words.empty() ? "" : " ") + status.word;
        if (shown.kind == PartKind::kPowerSupply)
            add(N_("status"), words);
    }
    std::string out;
    for (const std::string& fact : facts)
        out += (out.empty() ? "" : ", ") + fact;
    return out;
}

// The pointer leads into the vector passed in, so the caller has to keep that vector alive while
// using it. Null means that no shown part has this id.
const ShownPart* FindShown(const std::vector<ShownPart>& parts, const std::string& id) {
    for (const ShownPart& shown : parts)
        if (shown.id == id)
            return &shown;
    return nullptr;
}

// Searches by the chassis' own index, which need not be its position in the vector.
const IdentifiedChassis* FindChassis(const IdentifiedRack& rack, int index) {
    for (const IdentifiedChassis& chassis : rack.chassis)
        if (chassis.index == index)
            return &chassis;
    return nullptr;
}

// Used for ids and data-chassis, so it stays untranslated; a test of the whole rack, with chassis
// -1, becomes "rack".
std::string ChassisText(int chassis) {
    return chassis < 0 ? std::string("rack") : std::to_string(chassis);
}

// The link in the summary and the row in the tests table both take their id from here. It is
// unique as long as a test is recorded once per chassis. The result is already escaped.
std::string TestAnchor(const TestRecord& test) {
    return "test-" + HtmlText(test.test) + "-" + ChassisText(test.chassis);
}

// A test that was left out or not checked does not count as failed. One that ran without giving a
// state does, since an empty state differs from passed.
bool NotPassed(const TestRecord& test) {
    return test.outcome == TestOutcome::kRan && test.State() != xmldef::passed;
}

// The error codes and details of the result, and what it does not say itself.
std::string TestReason(const TestRecord& test) {
    // For a test that did not run, the reason is all there is; the result element is only filled
    // for one that ran.
    std::string out = Escaped(test.shownReason);
    if (test.outcome != TestOutcome::kRan)
        return out;
    // Each error goes on its own line, with detail and key only where present: code 7, detail "no
    // answer" and key "blade2" give "7: no answer [blade2]".
    for (const XmlObject* e : test.result.FindObjects(xmldef::error)) {
        const std::string detail = e->GetContent();
        const std::string key = e->GetAttributeValue(xmldef::key, "");
        out += (out.empty() ? "" : "<br>") + Escaped(e->GetAttributeValue(xmldef::errorCode, "")) +
               (detail.empty() ? "" : ": " + Escaped(detail)) +
               (key.empty() ? "" : " [" + Escaped(key) + "]");
    }
    // The explicit std::string is needed, because the choice before it is a plain char pointer and
    // two of those cannot be added.
    if (!test.explanation.empty())
        out += (out.empty() ? "" : " ") + std::string("(") + Escaped(test.explanation) + ")";
    return out;
}

// "5 faults, 4 of 4 tests not passed", or that the rack is sound.
std::string Verdict(const ReportData& data, size_t faults) {
    int ran = 0;
    for (const TestRecord& test : data.tests)
        ran += test.outcome == TestOutcome::kRan;
    const int failed = data.FailedTests();
    std::string verdict;
    // The rack is called sound only when both counts are zero. Tests are mentioned only if they
    // were asked for, so the page does not suggest that unrun tests passed.
    if (faults == 0 && failed == 0) {
        verdict = Tr("Sound: the rack reports no fault");
        if (data.testsRequested)
            verdict += "; " + strprintf(Tr("all %d tests that ran passed").c_str(), ran);
        return verdict;
    }
    // One and many are separate texts for the translation. The count is a size_t and is cast
    // because %d takes an int.
    if (faults == 1)
        verdict = Tr("1 fault");
    else if (faults > 1)
        verdict = strprintf(Tr("%d faults").c_str(), static_cast<int>(faults));
    // Either half can stand alone: no faults and 2 failures in 4 tests give "2 of 4 tests not
    // passed". Here ran leaves out tests that were skipped or not checked.
    if (failed > 0)
        verdict += (verdict.empty() ? "" : ", ") +
                   strprintf(Tr("%d of %d tests not passed").c_str(), failed, ran);
    return verdict;
}

std::string Header(const ReportData& data) {
    const ReportHeader& h = data.header;
    // The same two counts decide the wording in Verdict, so the colour class and the warning sign
    // always agree with the text.
    const size_t faults = data.rack.Faults().size();
    const bool sound = faults == 0 && data.FailedTests() == 0;
    std::string out =
        "<header><h1>" + Escaped(Tr("Rack report:")) + " " + Bdi(RackTitle(data.rack)) + "</h1>";
    out += std::string("<p id=\"verdict\" class=\"verdict ") + (sound ? "sound" : "fault") + "\">" +
           (sound ? "" : "\xE2\x9A\xA0 ") + Escaped(Verdict(data, faults)) + "</p>";
    out += "<dl class=\"facts\">";
    // The heading falls back to the device when the rack has no name; this entry says openly that
    // there is none.
    out +=
        Fact(Tr("Rack"), data.rack.name.empty() ? Escaped(Tr("(no name)")) : Bdi(data.rack.name));
    out += Fact(Tr("Device"), Escaped(data.rack.device));
    out += Fact(Tr("Time"), Escaped(h.time));
    out += Fact(Tr("Host"), Bdi(h.host));
    // The library version appears in parentheses only when it is known.
    out += Fact(Tr("Component"),
                Escaped(h.componentVersion +
                        (h.libraryVersion.empty() ? "" : " (library " + h.libraryVersion + ")")));
    out += Fact("vexhost", Escaped(h.vexhostVersion));
    out += "</dl></header>";
    return out;
}

// One fault as it goes on a ticket: the enclosure, the part with what identifies it, the
// fault word and where it came from; linked to the part's row.
std::string FaultLine(const IdentifiedRack& rack, const Fault& fault) {
    const IdentifiedChassis* chassis = FindChassis(rack, fault.chassis);
    std::string out = "<li" + DataAttributes(fault.chassis, fault.part, "fault") +
                      " data-fault=\"" + Escaped(fault.word) + "\">";
    const std::string word =
        "<strong class=\"fault-word\">\xE2\x9A\xA0 " + Bdi(fault.word) + "</strong>";
    // Such a chassis has no parts table, so the link goes to the section that Enclosure writes for
    // it. This branch also keeps a null chassis away from the code below, which dereferences it.
    if (chassis == nullptr || !chassis->reported) {
        out += "<a href=\"#chassis-" + std::to_string(fault.chassis) + "\">" +
               Escaped(Tr("Chassis")) + " " + std::to_string(fault.chassis) + "</a>: " + word +
               " \xE2\x80\x94 " +
               Escaped(Tr("the rack lists this chassis, but its management processor did not "
                          "answer")) +
               "</li>";
        return out;
    }
    // Held in a variable because shown points into it; searching a temporary list would leave that
    // pointer dangling.
    const std::vector<ShownPart> parts = EnclosureParts(*chassis);
    const ShownPart* shown = FindShown(parts, fault.part);
    out += "<a href=\"#" + PartAnchor(fault.chassis, fault.part) + "\">" + EnclosureName(*chassis) +
           ": ";
    // A fault whose part is not among the shown ones is still listed, under the raw id.
    out += shown ? Bdi(PartName(*shown)) : Escaped(fault.part);
    out += "</a>";
    const std::string evidence = shown ? PartEvidence(*shown) : "";
    if (!evidence.empty())
        out += " (" + evidence + ")";
    // The group tells where the word came from, by its table label: bitBucket is shown as
    // "Status".
    out += ": " + word + " (" + Escaped(Label(fault.group)) + ")</li>";
    return out;
}

std::string Summary(const ReportData& data) {
    // Counts the parts that answered. A silent controller has a row in its enclosure's table but
    // is not in chassis.parts, so it is not counted here.
    int reported = 0, parts = 0;
    for (const IdentifiedChassis& chassis : data.rack.chassis) {
        reported += chassis.reported;
        parts += static_cast<int>(chassis.parts.size());
    }
    const std::vector<Fault> faults = data.rack.Faults();
    int ran = 0;
    for (const TestRecord& test : data.tests)
        ran += test.outcome == TestOutcome::kRan;
    std::string out = "<section id=\"summary\"><h2>" + Escaped(Tr("Summary")) + "</h2>";
    out += "<dl class=\"facts\">";
    out += Fact(Tr("Enclosures"),
                Escaped(strprintf(Tr("%d (%d reported)").c_str(),
                                  static_cast<int>(data.rack.chassis.size()), reported)));
    out += Fact(Tr("Parts reported"), std::to_string(parts));
    // Written out instead of calling Fact, because this dd needs an id.
    out += "<dt>" + Escaped(Tr("Faults")) + "</dt><dd id=\"fault-count\">" +
           std::to_string(faults.size()) + "</dd>";
    // When no tests were requested the words say so, since "0 of 0 run" could be read as a good
    // result.
    out += Fact(
        Tr("Tests not passed"),
        Escaped(data.testsRequested ? strprintf(Tr("%d of %d run").c_str(), data.FailedTests(), ran)
                                    : Tr("tests not run")));
    out += "</dl>";
    if (!faults.empty()) {
        out += "<h3>" + Escaped(Tr("Faults")) + "</h3><ul class=\"faults\">";
        for (const Fault& fault : faults)
            out += FaultLine(data.rack, fault);
        out += "</ul>";
    }
    // The heading depends on FailedTests and the list on NotPassed, so the two must count the same
    // tests; otherwise the heading could stand over an empty list.
    if (data.FailedTests() > 0) {
        out += "<h3>" + Escaped(Tr("Tests not passed")) + "</h3><ul class=\"failed-tests\">";
        for (const TestRecord& test : data.tests) {
            if (!NotPassed(test))
                continue;
            const std::string where = test.chassis < 0
                                          ? Tr("the rack")
                                          : Tr("Chassis") + " " + std::to_string(test.chassis);
            // Already HTML, with line breaks between errors, so it must not be escaped again
            // below.
            const std::string reason = TestReason(test);
            out += "<li data-test=\"" + Escaped(test.test) + "\" data-chassis=\"" +
                   ChassisText(test.chassis) + "\"><a href=\"#" + TestAnchor(test) + "\">" +
                   Escaped(test.test) + "</a> " + Escaped(Tr("on")) + " " + Escaped(where) +
                   ": <strong class=\"fault-word\">" + Escaped(test.State()) + "</strong>" +
                   (reason.empty() ? "" : " \xE2\x80\x94 " + reason) + "</li>";
        }
        out += "</ul>";
    }
    out += "</section>";
    return out;
}

// Said once: what the identification cannot tell, so that the page claims neither.
std::string WhatTheRackDoesNotReport() {
    return "<p id=\"not-reported-note\" class=\"note\">" +
           Escaped(Tr("The rack lists an enclosure's supplies, switches and blades one after "
                      "another without their bays, and leaves out an empty bay and one whose "
                      "query failed alike. The report therefore names them in the order "
                      "reported (\"supply 3 of 4 reported\", told apart on site by its "
                      "readings) and shows no bay numbers and no empty bays. Only enclosure "
                      "components carry their place: device number and I2C address.")) +
           "</p>";
}

// The legend describes in words how each state is drawn. When the look of a state changes in the
// drawing or the style, these texts and their translations have to change with it.
std::string Drawing(const IdentifiedRack& rack) {
    std::string out = "<section id=\"drawing\"><h2>" + Escaped(Tr("Rack")) + "</h2>";
    out += "<p class=\"legend\"><span>" + Escaped(Tr("OK: sound")) + "</span><span>\xE2\x9A\xA0 " +
           Escaped(Tr("FAULT: hatched, red outline")) + "</span><span>" +
           Escaped(Tr("not reported: grey, dotted")) + "</span></p>";
    out += WhatTheRackDoesNotReport();
    // RackDrawing returns markup that goes in as it is; escaping it would show its source text on
    // the page.
    out += "<div class=\"drawing\"><div class=\"enclosures\">" + RackDrawing(rack) + "</div>";
    // With aria-live, a screen reader announces new content of this box without moving the focus.
    // Until a part is selected it holds the hint below, which also points to the tables, where the
    // same details can be read.
    out += "<aside id=\"details\" aria-live=\"polite\"><h3>" + Escaped(Tr("Details")) +
           "</h3><div id=\"details-body\"><p>" +
           Escaped(Tr("Select a part in the drawing. Every part's details are also listed "
                      "under its enclosure.")) +
           "</p></div></aside></div></section>";
    return out;
}

// The section's id, chassis- and the index, is the link target for a chassis that was not
// reported. The empty part in DataAttributes marks the section as a whole enclosure.
std::string Enclosure(const IdentifiedChassis& chassis) {
    const PartState enclosureState = EnclosureState(chassis);
    std::string out = "<section class=\"chassis-section\" id=\"chassis-" +
                      std::to_string(chassis.index) + "\"" +
                      DataAttributes(chassis.index, "", StateName(enclosureState)) + ">";
    out += "<h3>" + EnclosureName(chassis) + "</h3>";
    // This path closes the section itself and returns, as there are no properties or parts to
    // show.
    if (!chassis.reported) {
        out += "<p><strong class=\"fault-word\">\xE2\x9A\xA0 " + Escaped(Tr("not reported")) +
               "</strong>: " +
               Escaped(Tr("the rack lists this chassis, but its management processor did not "
                          "answer, so nothing of it is known.")) +
               "</p></section>";
        return out;
    }
    out += "<dl class=\"facts\">";
    for (const Property& property : chassis.properties)
        out += Fact(Label(property.name), Escaped(property.value));
    out += "</dl>";

    // Each part once: its readings (temperatures, voltages, currents, firmware), identity
    // and status words in one row.
    out += "<h4>" + Escaped(Tr("Parts and health")) +
           "</h4><table class=\"parts\"><thead><tr><th>" + Escaped(Tr("Part")) + "</th><th>" +
           Escaped(Tr("Kind")) + "</th><th>" + Escaped(Tr("State")) + "</th><th>" +
           Escaped(Tr("Readings and status")) + "</th></tr></thead><tbody>";
    // Goes through EnclosureParts and not chassis.parts, so a controller that did not answer gets
    // a row as well and the order is the same wherever that list is used.
    for (const ShownPart& shown : EnclosureParts(chassis)) {
        const std::string place = PartPlace(shown);
        // Fields returns nothing for a missing part; the next step fills the cell with the reason
        // instead.
        std::string details = Fields(shown.part);
        if (shown.part == nullptr)
            details = Escaped(Tr("its health query was not answered"));
        // The row's id comes from PartAnchor, the same function FaultLine uses for its link. The
        // state is given three times: as a class for the style, as a fixed word in data-state and
        // as translated text.
        out += std::string("<tr id=\"") + PartAnchor(chassis.index, shown.id) + "\"" +
               (shown.state == PartState::kFault ? " class=\"fault\"" : "") +
               DataAttributes(chassis.index, shown.id, StateName(shown.state)) + "><td>" +
               Bdi(PartName(shown)) +
               (place.empty() ? "" : "<br><span class=\"place\">" + Escaped(place) + "</span>") +
               "</td><td class=\"kind\">" + Escaped(PartKindWords(shown.kind)) +
               "</td><td class=\"state\">" +
               (shown.state == PartState::kFault ? "\xE2\x9A\xA0 " : "") +
               Escaped(StateLabel(shown.state)) + "</td><td>" + details + "</td></tr>";
    }
    out += "</tbody></table></section>";
    return out;
}

// Gives the text of the state cell. The two outcomes without a result are translated here, while
// the state of a test that ran is shown as the component gave it, or as "(no state)" when it is
// empty.
std::string StateText(const TestRecord& test) {
    switch (test.outcome) {
        case TestOutcome::kNotChecked:
            return Tr("not checked");
        case TestOutcome::kNotRun:
            return Tr("not run");
        case TestOutcome::kRan:
            break;
    }
    const std::string state = test.State();
    return state.empty() ? Tr("(no state)") : state;
}

std::string Tests(const ReportData& data) {
    std::string out = "<section id=\"tests\"><h2>" + Escaped(Tr("Tests")) + "</h2>";
    // The section is written even without tests, so the page says that none ran and names the
    // option that runs them.
    if (!data.testsRequested)
        return out + "<p>" +
               Escaped(Tr("No tests were run (vexhost report --run-tests runs them).")) +
               "</p></section>";
    out += "<table class=\"tests\"><thead><tr><th>" + Escaped(Tr("Test")) + "</th><th>" +
           Escaped(Tr("Chassis")) + "</th><th>" + Escaped(Tr("State")) + "</th><th>" +
           Escaped(Tr("Time")) + "</th><th>" + Escaped(Tr("Error or reason")) + "</th><th>" +
           Escaped(Tr("Output")) + "</th></tr></thead><tbody>";
    for (const TestRecord& test : data.tests) {
        const bool notPassed = NotPassed(test);
        std::string output;
        // Only a test that ran has output. Several output elements are joined without a separator,
        // and the pre element around them keeps their own line breaks.
        if (test.outcome == TestOutcome::kRan)
            for (const XmlObject* o : test.result.FindObjects(xmldef::output))
                output += Escaped(o->GetContent());
        // The attribute data-state takes the fixed word, such as "notRun", and the cell shows the
        // text for the reader, "not run". Class and warning sign depend on NotPassed, so a test
        // left out is not marked as a fault.
        out += "<tr id=\"" + TestAnchor(test) + "\"" + (notPassed ? " class=\"fault\"" : "") +
               " data-test=\"" + Escaped(test.test) + "\" data-chassis=\"" +
               ChassisText(test.chassis) + "\" data-state=\"" + Escaped(test.State()) + "\"><td>" +
               Escaped(test.test) + "</td><td>" +
               (test.chassis < 0 ? Escaped(Tr("rack")) : std::to_string(test.chassis)) +
               "</td><td class=\"state\">" + (notPassed ? "\xE2\x9A\xA0 " : "") +
               Escaped(StateText(test)) + "</td><td>" +
               Escaped(test.outcome == TestOutcome::kRan
                           ? test.result.GetAttributeValue(xmldef::testTime, "")
                           : "") +
               "</td><td>" + TestReason(test) + "</td><td><pre>" + output + "</pre></td></tr>";
    }
    out += "</tbody></table></section>";
    return out;
}

}  // namespace

// The nonce goes into the policy and the attributes as it is, so it must consist of characters
// that need no escaping there, as the output of RandomNonce does.
std::string ReportPage(const ReportData& data, const std::string& nonce) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"" + Escaped(data.header.language) +
                      "\"><head><meta charset=\"utf-8\">";
    // Stands ahead of the long style text because an existing report is recognised by a marker
    // within its first kMarkerWindow bytes, 4096. Moved behind the style it could fall outside
    // them, and a later report would then not replace this one.
    out += kReportMarker;
    // Nothing may be loaded: only the inline style and script that carry the nonce run.
    out +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'nonce-" +
        nonce + "'; script-src 'nonce-" + nonce + "'; base-uri 'none'; form-action 'none'\">";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
    // A title element holds only text, so the element that Bdi writes cannot be used here and
    // Isolated takes its place.
    out += "<title>" + Escaped(Tr("Rack report:")) + " " + Escaped(Isolated(RackTitle(data.rack))) +
           " " + Escaped(data.header.time) + "</title>";
    // The nonce must equal the one in the policy above, or the browser ignores the style. For the
    // same reason a style attribute or an inline event handler added to the page's markup would
    // have no effect; use classes and the script.
    out += "<style nonce=\"" + nonce + "\">" + kReportStyle + "</style></head><body>";
    out += Header(data);
    out += Summary(data);
    out += Drawing(data.rack);
    out += "<section id=\"enclosures\"><h2>" + Escaped(Tr("Enclosures")) + "</h2>";
    // Runs over every chassis the rack lists, reported or not, so each one that the summary counts
    // has its section here.
    for (const IdentifiedChassis& chassis : data.rack.chassis)
        out += Enclosure(chassis);
    out += "</section>";
    out += Tests(data);
    // Comes last so that the elements above it already exist when it runs.
    out += "<script nonce=\"" + nonce + "\">" + kReportScript + "</script></body></html>\n";
    return out;
}

// Writes 16 random bytes in base64. That gives 24 characters, the last two of them "=", and all of
// them are allowed in a policy's nonce and in an attribute.
std::string RandomNonce() {
    unsigned char bytes[16] = {};
    size_t filled = 0;
    // A call may be interrupted by a signal or deliver only a part, so it is repeated for the
    // bytes still missing.
    while (filled < sizeof bytes) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got > 0)
            filled += static_cast<size_t>(got);
        else if (errno != EINTR)
            break;  // left as zeros: the page still allows only its own elements
    }
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes make 24 bits, which are written as four characters of 6 bits each: the bytes 1,
    // 2, 3 give 0x010203, split into 0, 16, 8 and 3, thus "AQID".
    for (size_t i = 0; i < sizeof bytes; i += 3) {
        const unsigned value = bytes[i] << 16 | (i + 1 < sizeof bytes ? bytes[i + 1] << 8 : 0) |
                               (i + 2 < sizeof bytes ? bytes[i + 2] : 0);
        out += kAlphabet[value >> 18 & 63];
        out += kAlphabet[value >> 12 & 63];
        // In the last round i is 15 and one byte is left. The missing two count as zero in value,
        // and "=" is written in place of the third and fourth character.
        out += i + 1 < sizeof bytes ? kAlphabet[value >> 6 & 63] : '=';
        out += i + 2 < sizeof bytes ? kAlphabet[value & 63] : '=';
    }
    return out;
}
