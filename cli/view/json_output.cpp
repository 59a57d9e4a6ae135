/*
 * Builds the JSON answers from identified racks and from device elements, then prints them. Small
 * helpers settle how a value appears (null, trimmed, untranslated), part and chassis objects are
 * nested into the rack, and DeviceJson joins tests, errors and the rack. The Json type keeps keys
 * in insertion order, so the order of assignments here is the order in the output.
 */
#include "view/json_output.h"

#include <cstdio>
#include <cstdlib>

#include "vex/translate.h"
#include "vex/xmldef.h"

namespace {

// Property names become keys, so if a name occurs twice the later value replaces the earlier one,
// in the first one's place.
Json Properties(const std::vector<Property>& properties) {
    Json object = Json::object();
    for (const Property& property : properties)
        object[property.name] = property.value;
    return object;
}

// The component translates an error's message into the chosen language: a document carries
// the text it was translated from.
std::string Untranslated(const std::string& text) {
    // A text with no known source passes through unchanged; when there are several sources, the
    // first is taken.
    const std::vector<std::string> sources = TranslationSources(text);
    return sources.empty() ? text : sources.front();
}

// Lets a reader tell "not given" from a real value: an empty text becomes null, not "".
Json OrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

// Removes trailing blanks only, so "AB 12  " becomes "AB 12"; a text of nothing but blanks becomes
// empty.
std::string TrimEnd(const std::string& text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

Json PartJson(const Part& part) {
    Json status = Json::array();
    // Every status word is listed, healthy ones too; the fault flag beside each tells them apart.
    for (const StatusWord& word : part.status)
        status.push_back({{"group", word.group}, {"word", word.word}, {"fault", word.fault}});
    return {{"id", part.Id()},
            {"kind", PartKindName(part.kind)},
            {"number", part.number},
            {"fault", part.HasFault()},
            {"properties", Properties(part.properties)},
            {"status", status}};
}

Json ChassisJson(const IdentifiedChassis& chassis) {
    Json object = {{"index", chassis.index}, {"reported", chassis.reported}};
    // A chassis that was not reported ends here with just index and reported, so a reader must
    // check reported before using the other keys.
    if (!chassis.reported)
        return object;
    const std::string zone = chassis.Get("powerZone");
    object["kind"] = chassis.Kind();
    object["productId"] = chassis.Get("productID");
    object["name"] = OrNull(chassis.Get("chassisName"));
    object["serialNumber"] = TrimEnd(chassis.Get("serialNumber"));
    object["firmware"] = chassis.Get("chassisCtrlrFWRev");
    // An absent zone is null, because atoi would turn the empty text into 0, which would look like
    // a zone number.
    object["powerZone"] = zone.empty() ? Json(nullptr) : Json(std::atoi(zone.c_str()));
    object["icmbAddress"] = chassis.Get("chassisICMBAddr");
    object["properties"] = Properties(chassis.properties);
    Json parts = Json::array();
    for (const Part& part : chassis.parts)
        parts.push_back(PartJson(part));
    object["parts"] = parts;
    return object;
}

Json ParameterJson(const XmlObject& parameter) {
    Json object = {{"name", parameter.GetAttributeValue(xmldef::name, "")},
                   {"type", parameter.GetAttributeValue(xmldef::type, "")}};
    object["default"] = OrNull(parameter.GetAttributeValue(xmldef::defaultValue, ""));
    // A bound appears only when the element has the attribute, and it stays a string as written.
    // By contrast, default is always present and null when empty, and values is an array that may
    // be empty.
    for (const char* bound : {xmldef::min, xmldef::max})
        if (parameter.HasAttribute(bound))
            object[bound] = parameter.GetAttributeValue(bound, "");
    Json values = Json::array();
    for (const XmlObject* item : parameter.FindObjects(xmldef::textItem))
        values.push_back(item->GetAttributeValue(xmldef::name, ""));
    object["values"] = values;
    return object;
}

}  // namespace

Json JsonDocument(const std::string& command) {
    return {{"schemaVersion", kJsonSchemaVersion}, {"command", command}};
}

Json ErrorJson(const XmlObject& error) {
    // The element's tag serves as the severity, which keeps errors and warnings apart once
    // ErrorsJson has put them in one list.
    return {{"severity", error.GetTag()},
            {"code", Untranslated(error.GetAttributeValue(xmldef::errorCode, ""))},
            {"detail", error.GetContent()},
            {"key", error.GetAttributeValue(xmldef::key, "")}};
}

Json ErrorsJson(const XmlObject& element) {
    Json errors = Json::array();
    // Walks all direct children rather than searching by tag, so errors and warnings keep their
    // order in the document.
    for (const XmlObject& child : element.GetObjects())
        if (child.GetTag() == xmldef::error || child.GetTag() == xmldef::warning)
            errors.push_back(ErrorJson(child));
    return errors;
}

Json RackJson(const IdentifiedRack& rack) {
    Json chassis = Json::array();
    for (const IdentifiedChassis& c : rack.chassis)
        chassis.push_back(ChassisJson(c));
    // Gathers the faults of all chassis in one flat list, each entry naming its chassis and part,
    // so a reader need not walk the nested parts.
    Json faults = Json::array();
    for (const Fault& fault : rack.Faults())
        faults.push_back({{"chassis", fault.chassis},
                          {"part", fault.part},
                          {"group", fault.group},
                          {"word", fault.word}});
    return {{"name", OrNull(rack.name)}, {"chassis", chassis}, {"faults", faults}};
}

Json DeviceJson(const XmlObject& device, bool withParameters) {
    Json tests = Json::array();
    for (const XmlObject* test : device.FindObjects(xmldef::test)) {
        Json entry = {{"name", test->GetAttributeValue(xmldef::name, "")},
                      {"interactive", test->GetAttributeValue(xmldef::interactive, "") == "1"}};
        if (withParameters) {
            Json parameters = Json::array();
            for (const XmlObject* parameter : test->FindObjects(xmldef::parameter))
                parameters.push_back(ParameterJson(*parameter));
            entry["parameters"] = parameters;
        }
        tests.push_back(entry);
    }
    Json object = {{"name", device.GetAttributeValue(xmldef::name, "")},
                   {"class", device.GetAttributeValue(xmldef::class_x, "")},
                   {"diagnosable", device.GetAttributeValue(xmldef::diagnosable, "") == "1"},
                   {"errors", ErrorsJson(device)},
                   {"tests", tests}};
    // The flag changes two things: with parameters each test gains its parameter list and the rack
    // is left out; without them a rack device carries its rack.
    if (IsRackDevice(device) && !withParameters)
        object["rack"] = RackJson(BuildIdentifiedRack(device));
    return object;
}

// Indents by two spaces and leaves non-ASCII characters unescaped.
void PrintJson(const Json& document) {
    // Invalid UTF-8 from the rack is replaced, so the document always parses.
    const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
}
