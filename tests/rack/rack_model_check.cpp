/*
 * Parses the answer and the rack model as XML and walks the model's chassis in document order,
 * pairing those not dropped with the structure children of the answer's first device. Expected
 * values are worked out from the model's attributes, so model order and answer order have to
 * agree. Differing values are recorded and the comparison goes on, while a missing device, server
 * element or chassis structure ends it at once.
 */
#include "rack_model_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "rack/rackxml.h"
#include "vex/strings.h"
#include "vex/xmldef.h"

namespace racktest {
namespace {

// Base 0 lets the model write numbers as hex or decimal: "0x0010" and "16" both give 16, but a
// leading zero means octal. The fallback covers absent or empty text, not text without digits,
// which gives 0.
long Number(const XmlObject& node, const char* name, long fallback = 0) {
    const std::string text = node.GetAttributeValue(name);
    return text.empty() ? fallback : std::strtol(text.c_str(), nullptr, 0);
}

// For empty or all-blank text the search returns npos, and npos + 1 wraps to 0, so the whole
// string is erased.
std::string TrimRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Looks at direct children, so properties of nested enclosure structures stay out of a chassis's
// lists. Duplicates are kept in order, which lets callers compare counts through size().
std::vector<std::string> Values(const XmlObject& structure, const char* name) {
    std::vector<std::string> values;
    for (const XmlObject& child : structure.GetObjects())
        if (child.GetTag() == xmldef::property && child.GetAttributeValue(xmldef::name) == name)
            values.push_back(child.GetAttributeValue(xmldef::value));
    return values;
}

// The marker keeps a missing property distinct from one that is present with an empty value.
std::string Value(const XmlObject& structure, const char* name) {
    const std::vector<std::string> values = Values(structure, name);
    return values.empty() ? "(absent)" : values.front();
}

const XmlObject* Child(const XmlObject& node, const char* tag) {
    for (const XmlObject& child : node.GetObjects())
        if (child.GetTag() == tag)
            return &child;
    return nullptr;
}

// Device numbers of the cached positions, by chassis product type: each EEPROM once.
std::vector<int> Positions(long productId) {
    if (productId == 1)
        return {0x93};
    if (productId == 2 || productId == 5 || productId == 7)
        return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    if (productId == 3)
        return {11, 12, 13, 14, 15, 16, 17, 18};
    return {};
}

// Attributes are compared first, then the number of properties per kind of part, then the nested
// enclosures.
void CheckChassis(const XmlObject& shown, const XmlObject& model, bool serverChassis,
                  const std::set<std::string>& unreadable) {
    const long productId = Number(model, "productId");
    const long icmb = Number(model, "icmb");
    const bool blade = productId == 2 || productId == 7;
    EXPECT_EQ(Value(shown, rackxml::chassisTypeName),
              blade ? rackxml::chassisTypeValue1 : rackxml::chassisTypeValue2);
    EXPECT_EQ(Value(shown, rackxml::chassisICMBAddrName), strprintf("0x%4.4lx", icmb));
    EXPECT_EQ(TrimRight(Value(shown, rackxml::serialNumberName)),
              model.GetAttributeValue("serial"));
    // The major revision is printed in decimal and the minor as two hex digits: major 1 with minor
    // 16 is expected as "1.10".
    EXPECT_EQ(Value(shown, rackxml::chassisCtrlrFWRevName),
              strprintf("%ld.%2.2lx", Number(model, "fwMajor"), Number(model, "fwMinor")));
    EXPECT_EQ(Value(shown, rackxml::powerZoneName), strprintf("%ld", Number(model, "powerZone")));
    if (model.HasAttribute("name")) {
        EXPECT_EQ(Value(shown, rackxml::chassisName), model.GetAttributeValue("name"));
    }
    EXPECT_EQ(Values(shown, rackxml::kestolFWRevName).size(), serverChassis ? 1u : 0u);

    size_t switches = 0, supplies = 0, blades = 0;
    for (const XmlObject& part : model.GetObjects()) {
        if (part.GetTag() == "switch")
            ++switches;
        // A supply counts when its control register is non-zero and its health query works. The
        // key is decimal, so position 2 of chassis 0x0030 is "supply:48:2".
        if (part.GetTag() == "supply" && Number(part, "ctrlReg") != 0 &&
            !unreadable.count(strprintf("supply:%ld:%ld", icmb, Number(part, "position"))))
            ++supplies;
        if (part.GetTag() == "blade" && Number(part, "productId") != 0)
            ++blades;
    }
    EXPECT_EQ(Values(shown, rackxml::switchTypeName).size(), blade ? switches : 0u);
    EXPECT_EQ(Values(shown, rackxml::quonCtrlRegName).size(), productId == 3 ? supplies : 0u);
    // One product ID is expected for the chassis itself; blades with a non-zero ID add theirs on
    // blade chassis.
    EXPECT_EQ(Values(shown, rackxml::productIDName).size(), 1 + (blade ? blades : 0u));

    // The enclosure components in cache order with their board serial numbers.
    std::vector<std::string> expected;
    // The outer loop runs over device numbers, so the expected order is that of the positions even
    // where the model lists its components differently.
    for (int device : Positions(productId)) {
        if (unreadable.count(strprintf("%ld:%d", icmb, device)))
            continue;
        for (const XmlObject& part : model.GetObjects()) {
            if (part.GetTag() != "component" || Number(part, "device") != device)
                continue;
            const XmlObject* board = Child(part, "boardArea");
            // A component needs both areas in the model to be expected as an enclosure.
            if (board == nullptr || Child(part, "chassisArea") == nullptr)
                continue;
            const XmlObject* serial = Child(*board, "serialNumber");
            // A board area without a serial number still yields an entry, as an empty string, so
            // that the lists keep the same length.
            expected.push_back(serial ? serial->GetContent() : "");
        }
    }
    std::vector<std::string> enclosures;
    for (const XmlObject& child : shown.GetObjects())
        if (child.GetTag() == xmldef::structure)
            enclosures.push_back(Value(child, rackxml::EnclosureSerialNumber));
    EXPECT_EQ(enclosures, expected);
}

}  // namespace

void CheckAgainstModel(const std::string& answer, const std::string& modelPath,
                       const std::set<int>& droppedChassis,
                       const std::set<std::string>& unreadable) {
    std::ifstream file(modelPath);
    std::stringstream text;
    text << file.rdbuf();
    const XmlObject model(text.str());
    const XmlObject document(answer);
    const XmlObject* device = document.FindFirstMatch(xmldef::device);
    ASSERT_NE(device, nullptr) << "no rack device";
    EXPECT_EQ(device->GetAttributeValue(xmldef::class_x), rackxml::RACK);
    EXPECT_EQ(device->GetAttributeValue(xmldef::description), model.GetAttributeValue("name"));
    const XmlObject* server = Child(model, "server");
    ASSERT_NE(server, nullptr);

    // These pointers refer into document, which must outlive them.
    std::vector<const XmlObject*> shown;
    for (const XmlObject& child : device->GetObjects())
        if (child.GetTag() == xmldef::structure)
            shown.push_back(&child);
    size_t next = 0;
    // index also counts dropped chassis, next does not. With the first of three chassis dropped,
    // the first structure shown must carry the name suffix 1, not 0.
    int index = 0;
    for (const XmlObject& chassis : model.GetObjects()) {
        if (chassis.GetTag() != "chassis")
            continue;
        const long icmb = Number(chassis, "icmb");
        const int position = index++;
        if (droppedChassis.count(static_cast<int>(icmb)))
            continue;
        SCOPED_TRACE(strprintf("chassis 0x%4.4lx", icmb));
        // Must stop here on failure, because the following lines index shown with next.
        ASSERT_LT(next, shown.size());
        EXPECT_EQ(shown[next]->GetAttributeValue(xmldef::name),
                  strprintf("%s%d", rackxml::rackChassisName, position));
        CheckChassis(*shown[next], chassis, icmb == Number(*server, "chassis"), unreadable);
        ++next;
    }
    EXPECT_EQ(next, shown.size()) << "more chassis shown than the model has";
}

}  // namespace racktest
