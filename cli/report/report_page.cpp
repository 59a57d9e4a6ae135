/*
 * Builds the report as one HTML page from ReportData. ReportPage writes the head and then appends
 * the markup that Header, Summary, Drawing, Enclosure and Tests return, in page order. Fact and
 * Escaped take plain text, while StatusWords and Fields return finished markup that must not be
 * escaped again. Ids and data attributes tie the summary, the drawing and the tables together. The
 * nonce, which RandomNonce can supply, must be the same in the policy, the style and the script,
 * or the browser ignores them.
 */
#include "report/report_page.h"

#include <sys/random.h>

#include <cerrno>
#include <map>

#include "report/html_text.h"
#include "report/rack_drawing.h"
#include "report/rack_positions.h"
#include "report/report_style.h"
#include "vex/xmldef.h"

namespace {

// What the tables call the properties of the identification.
const std::map<std::string, std::string>& Labels() {
    // Built on the first call and shared by later ones. The keys are names of properties and of
    // status groups, and they must match in case.
    static const std::map<std::string, std::string> labels = {
        {"chassisType", "Type"},
        {"productID", "Product ID"},
        {"recordID", "Record ID"},
        {"manufacturerID", "Manufacturer ID"},
        {"serialNumber", "Serial number"},
        {"chassisName", "Name"},
        {"chassisCtrlrFWRev", "Controller firmware"},
        {"powerZone", "Power zone"},
        {"chassisICMBAddr", "ICMB address"},
        {"NrvFWRev", "Firmware"},
        {"NrvIDName", "Device ID"},
        {"NrvRevName", "Device revision"},
        {"NrvIPMIName", "IPMI version"},
        {"NrvManIDName", "Manufacturer ID"},
        {"NrvProdIDName", "Product ID"},
        {"curTemp", "Temperature"},
        {"voldA", "Voltage A"},
        {"voltB", "Voltage B"},
        {"tempA", "Temperature A"},
        {"tempB", "Temperature B"},
        {"netSlotType", "Network slots"},
        {"fuseStatA", "Fuses A"},
        {"fuseStatB", "Fuses B"},
        {"netFuseStatA", "Network fuses A"},
        {"netFuseStatB", "Network fuses B"},
        {"bitBucket", "Status"},
        {"fru", "FRU data"},
        {"ctrlReg", "Control register"},
        {"outCur", "Output current"},
        {"maxOutCur", "Maximum output current"},
        {"minOutCur", "Minimum output current"},
        {"lineVolts", "Line voltage"},
        {"fwRev", "Firmware"},
        {"inTemp", "Input temperature (current, threshold, fail)"},
        {"outTemp", "Output temperature (current, threshold, fail)"},
        {"switchType", "Switch type"},
        {"EnclosureProductName", "Product"},
        {"EnclosureI2CAddr", "I2C address"},
        {"EnclosureIndex", "Device number"},
        {"EnclosureSerialNumber", "Serial number"},
        {"EnclosureAutorev", "Revision"},
        {"EnclosureAssemblyPartNumber", "Assembly part number"},
        {"EnclosureSparePartNumber", "Spare part number"},
    };
    return labels;
}

std::string Label(const std::string& name) {
    // A name without a label is shown as it stands, so a property that the table does not know
    // still appears in the report.
    const auto found = Labels().find(name);
    return found == Labels().end() ? name : found->second;
}

std::string Escaped(const std::string& text) {
    return HtmlText(text);
}

// The result starts with a space, so it can follow a tag name or another attribute directly. An
// empty position leaves out data-position, as for a whole chassis. state goes in unescaped and
// must therefore be a fixed name such as those of StateName.
std::string DataAttributes(int chassis, const std::string& position, const char* state) {
    std::string out = " data-chassis=\"" + std::to_string(chassis) + "\"";
    if (!position.empty())
        out += " data-position=\"" + Escaped(position) + "\"";
    out += " data-state=\"" + std::string(state) + "\"";
    return out;
}

// Escapes both arguments, so callers pass plain text. Where the value is markup, as with
// StatusWords, the callers write the two elements themselves.
std::string Fact(const std::string& term, const std::string& value) {
    return "<dt>" + Escaped(term) + "</dt><dd>" + Escaped(value) + "</dd>";
}

std::string RackTitle(const RackModel& rack) {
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
        // The space after the last hex escape also ends it: a hex digit right behind it would be
        // read as part of the escape.
        if (status.fault)
            out += "<strong class=\"fault-word\" data-fault=\"" + Escaped(status.word) +
                   "\">\xE2\x9A\xA0 " + Escaped(status.word) + " (fault)</strong>";
        else
            out += Escaped(status.word);
    }
    return out;
}

// Tells whether a property also has status words. Callers then leave out its raw value, because
// StatusWords shows the same group with its faults marked.
bool IsStatusGroup(const Part& part, const std::string& name) {
    for (const StatusWord& status : part.status)
        if (status.group == name)
            return true;
    return false;
}

// The fields of a part as a definition list; its status words with their faults marked.
std::string Fields(const Part* part) {
    // A position without a part gets an empty details cell.
    if (part == nullptr)
        return "";
    std::string out = "<dl class=\"facts fields\">";
    for (const Property& property : part->properties)
        if (!IsStatusGroup(*part, property.name))
            out += Fact(Label(property.name), property.value);
    std::vector<std::string> groups;
    // Lists the groups in the order of their words by comparing with the last group only, so the
    // words of one group must stand together in part.status. Words of the groups A, A, B give A,
    // B; with A, B, A the group A would be listed twice, each time with all its words.
    for (const StatusWord& status : part->status)
        if (groups.empty() || groups.back() != status.group)
            groups.push_back(status.group);
    for (const std::string& group : groups)
        out += "<dt>" + Escaped(Label(group)) + "</dt><dd>" + StatusWords(*part, group) + "</dd>";
    out += "</dl>";
    return out;
}

std::string Header(const ReportData& data) {
    const ReportHeader& h = data.header;
    std::string out = "<header><h1>Rack report: " + Escaped(RackTitle(data.rack)) + "</h1>";
    out += "<dl class=\"facts\">";
    out += Fact("Rack", data.rack.name.empty() ? "(no name)" : data.rack.name);
    out += Fact("Device", data.rack.device);
    out += Fact("Time", h.time);
    out += Fact("Host", h.host);
    // The library version is optional: without it the brackets are left out as well.
    out += Fact("Component",
                h.componentVersion +
                    (h.libraryVersion.empty() ? "" : " (library " + h.libraryVersion + ")"));
    out += Fact("vexhost", h.vexhostVersion);
    out += "</dl></header>";
    return out;
}

std::string Summary(const ReportData& data) {
    int reported = 0, parts = 0;
    // A chassis that was not reported still counts as an enclosure, so 4 chassis of which 3
    // answered read "4 (3 reported)".
    for (const ChassisModel& chassis : data.rack.chassis) {
        reported += chassis.reported;
        parts += static_cast<int>(chassis.parts.size());
    }
    const std::vector<Fault> faults = data.rack.Faults();
    int ran = 0;
    for (const TestRecord& test : data.tests)
        ran += test.outcome == TestOutcome::kRan;
    std::string out = "<section id=\"summary\"><h2>Summary</h2><dl class=\"facts\">";
    out += Fact("Enclosures", std::to_string(data.rack.chassis.size()) + " (" +
                                  std::to_string(reported) + " reported)");
    out += Fact("Parts", std::to_string(parts));
    out += "<dt>Faults</dt><dd id=\"fault-count\">" + std::to_string(faults.size()) + "</dd>";
    // The total is the number of tests that ran, not of all records: 5 records of which 2 were
    // left out and 1 failed give "1 of 3 run".
    out += Fact("Tests not passed", data.testsRequested ? std::to_string(data.FailedTests()) +
                                                              " of " + std::to_string(ran) + " run"
                                                        : "tests not run");
    out += "</dl>";
    if (!faults.empty()) {
        out += "<ul class=\"faults\">";
        // Each entry links to the section of its chassis, whose id Enclosure writes as "chassis-"
        // and the index; the two must stay alike. The data attributes name the faulty part itself.
        for (const Fault& fault : faults)
            out += "<li" + DataAttributes(fault.chassis, fault.part, "fault") + " data-fault=\"" +
                   Escaped(fault.word) + "\"><a href=\"#chassis-" + std::to_string(fault.chassis) +
                   "\">Chassis " + std::to_string(fault.chassis) + "</a> " + Escaped(fault.part) +
                   ": <strong class=\"fault-word\">\xE2\x9A\xA0 " + Escaped(fault.word) +
                   "</strong> (" + Escaped(Label(fault.group)) + ")</li>";
        out += "</ul>";
    }
    out += "</section>";
    return out;
}

std::string Drawing(const RackModel& rack) {
    std::string out = "<section id=\"drawing\"><h2>Rack</h2>";
    out +=
        "<p class=\"legend\"><span>OK: sound</span><span>\xE2\x9A\xA0 FAULT: hatched, red "
        "outline</span><span>empty: dashed outline</span><span>not reported: grey, dotted"
        "</span></p>";
    out +=
        "<p>Positions of a kind are drawn in the order the rack reports them; the rack does "
        "not say which bays are empty, so empty positions follow the occupied ones.</p>";
    out += "<div class=\"drawing\">" + RackDrawing(rack);
    out +=
        "<aside id=\"details\" aria-live=\"polite\"><h3>Details</h3><div id=\"details-body\">"
        "<p>Select a part in the drawing. Every part's details are also listed under its "
        "enclosure.</p></div></aside></div></section>";
    return out;
}

// The controllers, supplies and switches, and an enclosure component whose FRU data could
// not be read.
bool IsHealthPart(const Part& part) {
    return part.kind == PartKind::kBladeEnclosureController ||
           part.kind == PartKind::kPowerSupplyController || part.kind == PartKind::kPowerSupply ||
           part.kind == PartKind::kSwitch || part.FruUnreadable();
}

std::string Enclosure(const ChassisModel& chassis) {
    // The state covers the chassis as a whole, so one faulty part marks the entire section as a
    // fault.
    const PositionState enclosureState = EnclosureState(chassis);
    std::string out = "<section class=\"chassis-section\" id=\"chassis-" +
                      std::to_string(chassis.index) + "\"" +
                      DataAttributes(chassis.index, "", StateName(enclosureState)) + ">";
    out += "<h3>Chassis " + std::to_string(chassis.index);
    if (!chassis.Get("chassisName").empty())
        out += " \xC2\xB7 " + Escaped(chassis.Get("chassisName"));
    out += "</h3>";
    // Nothing more can be listed for such a chassis, so its section is closed here and the
    // function returns; the closing tag at the end is not reached.
    if (!chassis.reported) {
        out +=
            "<p><strong class=\"fault-word\">\xE2\x9A\xA0 not reported</strong>: the rack "
            "lists this chassis, but its management processor did not answer, so nothing of "
            "it is known.</p></section>";
        return out;
    }
    out += "<dl class=\"facts\">";
    for (const Property& property : chassis.properties)
        out += Fact(Label(property.name), property.value);
    out += "</dl>";

    // Both tables below are made from this one list, so they show the parts in the same order and
    // with the same states.
    const std::vector<Position> positions = EnclosurePositions(chassis);
    std::string health;
    for (const Position& position : positions) {
        // Empty bays and controllers that did not answer have no part to read from; they appear
        // only in the positions table.
        if (position.part == nullptr || !IsHealthPart(*position.part))
            continue;
        const Part& part = *position.part;
        // readings takes the properties without status words and status takes the groups of words.
        // Both are built as markup with the line breaks in them, so they go into the row
        // unescaped.
        std::string readings, status;
        for (const Property& property : part.properties)
            if (!IsStatusGroup(part, property.name))
                readings += (readings.empty() ? "" : "<br>") + Escaped(Label(property.name)) +
                            ": " + Escaped(property.value);
        std::vector<std::string> groups;
        // As in Fields, this relies on the words of a group standing together.
        for (const StatusWord& word : part.status)
            if (groups.empty() || groups.back() != word.group)
                groups.push_back(word.group);
        for (const std::string& group : groups)
            status += (status.empty() ? "" : "<br>") + Escaped(Label(group)) + ": " +
                      StatusWords(part, group);
        // The explicit std::string makes the whole sum a string; two character pointers could not
        // be added.
        health += std::string("<tr") +
                  (position.state == PositionState::kFault ? " class=\"fault\"" : "") +
                  DataAttributes(chassis.index, position.id, StateName(position.state)) + "><td>" +
                  Escaped(position.id) + "</td><td class=\"state\">" + StateLabel(position.state) +
                  "</td><td>" + readings + "</td><td>" + status + "</td></tr>";
    }
    // An enclosure without such parts gets no heading and no empty table.
    if (!health.empty())
        out +=
            "<h4>Health</h4><table class=\"health\"><thead><tr><th>Part</th><th>State</th>"
            "<th>Readings</th><th>Status</th></tr></thead><tbody>" +
            health + "</tbody></table>";

    out +=
        "<h4>Positions</h4><table class=\"parts\"><thead><tr><th>Position</th><th>Kind</th>"
        "<th>State</th><th>Details</th></tr></thead><tbody>";
    // Every position gets a row here, with or without a part. The row id must come from
    // PositionAnchor, because the drawing links to that same id.
    for (const Position& position : positions)
        out += std::string("<tr id=\"") + PositionAnchor(chassis.index, position.id) + "\"" +
               (position.state == PositionState::kFault ? " class=\"fault\"" : "") +
               DataAttributes(chassis.index, position.id, StateName(position.state)) + "><td>" +
               Escaped(position.id) + "</td><td class=\"kind\">" + PartKindWords(position.kind) +
               "</td><td class=\"state\">" +
               (position.state == PositionState::kFault ? "\xE2\x9A\xA0 " : "") +
               StateLabel(position.state) + "</td><td>" + Fields(position.part) + "</td></tr>";
    out += "</tbody></table></section>";
    return out;
}

std::string StateText(const TestRecord& test) {
    switch (test.outcome) {
        case TestOutcome::kNotChecked:
            return "not checked";
        case TestOutcome::kNotRun:
            return "not run";
        case TestOutcome::kRan:
            break;
    }
    // A result without a state attribute is shown as "(no state)" instead of an empty cell. Tests
    // treats it as not passed.
    const std::string state = test.State();
    return state.empty() ? "(no state)" : state;
}

std::string Tests(const ReportData& data) {
    std::string out = "<section id=\"tests\"><h2>Tests</h2>";
    // Returns before the table is opened, and must close the section itself.
    if (!data.testsRequested)
        return out + "<p>No tests were run (vexhost report --run-tests runs them).</p></section>";
    out +=
        "<table class=\"tests\"><thead><tr><th>Test</th><th>Chassis</th><th>State</th>"
        "<th>Time</th><th>Error or reason</th><th>Output</th></tr></thead><tbody>";
    for (const TestRecord& test : data.tests) {
        const std::string state = test.State();
        // The same rule as in FailedTests, so the number of marked rows agrees with the count in
        // the summary. Tests that were left out are not marked.
        const bool notPassed = test.outcome == TestOutcome::kRan && state != xmldef::passed;
        // The cell starts with the reason, if there is one, and the errors of a test that ran are
        // added to it, each on its own line.
        std::string error = Escaped(test.reason), output;
        if (test.outcome == TestOutcome::kRan) {
            for (const XmlObject* e : test.result.FindObjects(xmldef::error)) {
                const std::string detail = e->GetContent();
                const std::string key = e->GetAttributeValue(xmldef::key, "");
                // Code "E1", content "no answer" and key "fan2" give "E1: no answer [fan2]". An
                // empty content or key is left out together with its punctuation.
                error += (error.empty() ? "" : "<br>") +
                         Escaped(e->GetAttributeValue(xmldef::errorCode, "")) +
                         (detail.empty() ? "" : ": " + Escaped(detail)) +
                         (key.empty() ? "" : " [" + Escaped(key) + "]");
            }
            // The outputs are joined without a separator, as in the JSON report; the pre element
            // keeps their own line breaks.
            for (const XmlObject* o : test.result.FindObjects(xmldef::output))
                output += Escaped(o->GetContent());
        }
        // data-state carries the plain state name from State, for example "notRun", while the
        // visible cell has the words of StateText, "not run". A chassis below 0 is written as
        // "rack".
        out += std::string("<tr") + (notPassed ? " class=\"fault\"" : "") + " data-test=\"" +
               Escaped(test.test) + "\" data-chassis=\"" +
               (test.chassis < 0 ? std::string("rack") : std::to_string(test.chassis)) +
               "\" data-state=\"" + Escaped(state) + "\"><td>" + Escaped(test.test) + "</td><td>" +
               (test.chassis < 0 ? std::string("rack") : std::to_string(test.chassis)) +
               "</td><td class=\"state\">" + (notPassed ? "\xE2\x9A\xA0 " : "") +
               Escaped(StateText(test)) + "</td><td>" +
               Escaped(test.outcome == TestOutcome::kRan
                           ? test.result.GetAttributeValue(xmldef::testTime, "")
                           : "") +
               "</td><td>" + error + "</td><td><pre>" + output + "</pre></td></tr>";
    }
    out += "</tbody></table></section>";
    return out;
}

}  // namespace

// nonce is inserted unescaped in three places, so it must hold nothing that could end an attribute
// or a quoted policy source. The base64 characters of RandomNonce meet this. Each page should get
// a new one.
std::string ReportPage(const ReportData& data, const std::string& nonce) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
    // Placed ahead of the title and the style because report_file.h looks for a marker only in the
    // first 4096 bytes of an existing file. Behind a long style it could be missed, and the page
    // would then not be replaced.
    out += kReportMarker;
    // Nothing may be loaded: only the inline style and script that carry the nonce run.
    out +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'nonce-" +
        nonce + "'; script-src 'nonce-" + nonce + "'; base-uri 'none'; form-action 'none'\">";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
    out += "<title>Rack report: " + Escaped(RackTitle(data.rack)) + " " +
           Escaped(data.header.time) + "</title>";
    out += "<style nonce=\"" + nonce + "\">" + kReportStyle + "</style></head><body>";
    out += Header(data);
    out += Summary(data);
    out += Drawing(data.rack);
    out += "<section id=\"enclosures\"><h2>Enclosures</h2>";
    for (const ChassisModel& chassis : data.rack.chassis)
        out += Enclosure(chassis);
    out += "</section>";
    out += Tests(data);
    // The script stands at the end of the body so that the elements before it are already in the
    // document when it runs.
    out += "<script nonce=\"" + nonce + "\">" + kReportScript + "</script></body></html>\n";
    return out;
}

std::string RandomNonce() {
    unsigned char bytes[16] = {};
    size_t filled = 0;
    // getrandom may return fewer bytes than asked for or be interrupted by a signal, so the loop
    // goes on from the first byte not yet filled.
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
    // Base64 turns 3 bytes into 4 characters. The 16 bytes make five full groups and one byte left
    // over, so the text has 24 characters and ends in "==".
    for (size_t i = 0; i < sizeof bytes; i += 3) {
        // Puts up to three bytes into 24 bits, first byte highest, with zeros for missing ones.
        // The bytes 1, 2, 3 give 0x010203, which splits into the 6-bit indexes 0, 16, 8 and 3:
        // "AQID".
        const unsigned value = bytes[i] << 16 | (i + 1 < sizeof bytes ? bytes[i + 1] << 8 : 0) |
                               (i + 2 < sizeof bytes ? bytes[i + 2] : 0);
        // The shift binds tighter than the mask, so each index is shifted first and then cut to 0
        // to 63, which stays inside the 64 characters of kAlphabet.
        out += kAlphabet[value >> 18 & 63];
        out += kAlphabet[value >> 12 & 63];
        out += i + 1 < sizeof bytes ? kAlphabet[value >> 6 & 63] : '=';
        out += i + 2 < sizeof bytes ? kAlphabet[value & 63] : '=';
    }
    return out;
}
