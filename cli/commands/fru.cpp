// fru: decodes FRU EEPROM image files with the component's parser (VorlanParseFruImage,
// looked up in the loaded library) and shows each card's fields.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rack/fru_check.h"
#include "session/session.h"
#include "shell/command.h"
#include "shell/notice.h"
#include "shell/translation.h"
#include "vex/vex.h"
#include "view/json_output.h"
#include "view/text_width.h"
#include "vorlan/fru_tool.h"

namespace {

int RunFru(Session& session, const std::vector<std::string>& args);

// Defined above the registration because statics in one file are initialised in order; the
// registrar would otherwise read an empty, unconstructed vector. The false marks an option without
// a value, unlike id's --output.
const std::vector<CommandOption> kFruOptions = {{"dump", false}, {"check", false}};

VEXHOST_COMMAND(Fru, "fru",
                "fru [--dump] [--check] FILE...\n"
                "      decodes FRU EEPROM image files: the card's chassis and board fields and\n"
                "      mezzanine port identifiers, and lists the image's faults (an area left\n"
                "      out, a failed checksum); --dump adds the hex dump, --xml prints the\n"
                "      parser's elements; --check exits 1 when an image has a fault",
                kFruOptions, kFormatJson, RunFru)

// An image holds at most 1024 bytes; one more byte read tells the parser it is too long.
constexpr size_t kReadLimit = 1025;

// "" when the file was read, else the system's reason.
std::string ReadImage(const std::string& path, std::vector<unsigned char>& image) {
    // Binary mode keeps the bytes as they are, which the parser and the fault check both depend
    // on.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return std::strerror(errno);
    // Makes room for the whole limit first and shrinks to what was read afterwards: a 300-byte
    // file leaves 300 bytes, a 5000-byte file leaves 1025, one over the maximum.
    image.resize(kReadLimit);
    const size_t got = std::fread(image.data(), 1, image.size(), file);
    // A short count alone may just be the end of the file, so ferror decides. errno is saved
    // before fclose, which may overwrite it. Opening a directory can succeed on Linux, for
    // example, and only the read then fails.
    const int error = std::ferror(file) != 0 ? errno : 0;
    std::fclose(file);
    image.resize(got);
    // An empty file is not a read error: it returns "" with an empty image, and judging it is left
    // to the parser and the fault check.
    return error != 0 ? std::strerror(error) : "";
}

// The raw dump's structure, beside the decoded fields.
bool IsDump(const XmlObject& structure) {
    // rfind with position 0 tries only the start of the string, so this is a prefix test:
    // "RawFruData_1" matches, "MyRawFruData_1" does not.
    return structure.GetAttributeValue(xmldef::name).rfind("RawFruData_", 0) == 0;
}

// The parser's decoded fields: the properties of its field structure (not of the dump, nor
// the failure properties, which the faults say better).
std::vector<const XmlObject*> Fields(const XmlObject& element) {
    // The pointers refer to objects inside element, so element must outlive the returned list.
    std::vector<const XmlObject*> fields;
    for (const XmlObject& child : element.GetObjects()) {
        if (child.GetTag() != xmldef::structure || IsDump(child))
            continue;
        for (const XmlObject* property : child.FindObjects(xmldef::property))
            fields.push_back(property);
    }
    return fields;
}

// Returns the value of the first device child, or "" when there is none; callers turn "" into null
// in JSON and "no FRU data" in text.
std::string Card(const XmlObject& element) {
    for (const XmlObject& child : element.GetObjects())
        if (child.GetTag() == xmldef::device)
            return child.GetAttributeValue(xmldef::value);
    return "";
}

// Also called for a file that could not be read, with an empty element and no faults: card is then
// null, both lists are empty and readError holds the reason.
Json ImageJson(const std::string& path, const std::string& readError, const XmlObject& element,
               const std::vector<FruFault>& faults) {
    Json fields = Json::array();
    for (const XmlObject* field : Fields(element)) {
        const std::string name = field->GetAttributeValue(xmldef::name);
        // The two failure properties are dropped here by name, since the fault list already
        // reports such problems.
        if (name != "fruHeaderError" && name != "fruReadBufEmptyError")
            fields.push_back({{"name", name}, {"value", field->GetAttributeValue(xmldef::value)}});
    }
    Json faultList = Json::array();
    for (const FruFault& fault : faults)
        faultList.push_back({{"area", fault.area}, {"problem", fault.Problem()}});
    const std::string card = Card(element);
    return {{"file", path},
            {"readError", readError.empty() ? Json(nullptr) : Json(readError)},
            {"card", card.empty() ? Json(nullptr) : Json(card)},
            {"fields", fields},
            {"faults", faultList}};
}

// The labels' column is as wide as the widest label of the image, counted in characters.
size_t LabelColumn(const XmlObject& element) {
    // Dump structures are left out because their rows print the name unpadded and would only
    // distort the width.
    std::vector<std::string> labels;
    for (const XmlObject& child : element.GetObjects())
        if (child.GetTag() == xmldef::structure && !IsDump(child))
            for (const XmlObject* property : child.FindObjects(xmldef::property))
                labels.push_back(property->GetAttributeValue(xmldef::caption));
    return ColumnWidth(labels, 24);
}

// Dump rows show the property's name and ignore column; decoded rows show its caption, padded so
// that the values line up.
void PrintProperties(const XmlObject& structure, bool dump, size_t column) {
    for (const XmlObject* property : structure.FindObjects(xmldef::property)) {
        if (dump)
            std::printf("    %s  %s\n", property->GetAttributeValue(xmldef::name).c_str(),
                        property->GetAttributeValue(xmldef::value).c_str());
        else
            std::printf("  %s %s\n",
                        PadToWidth(property->GetAttributeValue(xmldef::caption), column).c_str(),
                        property->GetAttributeValue(xmldef::value).c_str());
    }
}

// The card's line, then its decoded fields, its faults and (when asked) the dump.
void PrintImage(const std::string& path, const XmlObject& element,
                const std::vector<FruFault>& faults) {
    const std::string card = Card(element);
    std::printf("%s: %s\n", path.c_str(), card.empty() ? Tr("no FRU data").c_str() : card.c_str());
    for (const FruFault& fault : faults)
        std::printf(Tr("  fault: %s: %s\n").c_str(), fault.area.c_str(), fault.Shown().c_str());
    // Computed once for the whole image, so the values of several structures share one column.
    const size_t column = LabelColumn(element);
    for (const XmlObject& child : element.GetObjects()) {
        // Other children, such as the device element already used for the heading, have no rows to
        // print.
        if (child.GetTag() != xmldef::structure)
            continue;
        const bool dump = IsDump(child);
        if (dump)
            std::printf("  %s\n", child.GetAttributeValue(xmldef::caption).c_str());
        PrintProperties(child, dump, column);
    }
}

// Handles each file on its own: a failure is reported and remembered in the exit status, and the
// next file is still processed.
int RunFru(Session& session, const std::vector<std::string>& args) {
    const Command& command = *CommandRegistry::Find("fru");
    const bool withDump = session.GetOptions().HasCommandOption("dump");
    const std::vector<std::string>& files = args;
    if (files.empty())
        return UsageError(command, Tr("no image file"));

    // The function is found at run time; decltype takes only the type from the header's
    // declaration, so the call matches the signature without linking to the symbol.
    auto parse =
        reinterpret_cast<decltype(&VorlanParseFruImage)>(session.Symbol("VorlanParseFruImage"));
    auto release =
        reinterpret_cast<decltype(&VorlanFreeFruText)>(session.Symbol("VorlanFreeFruText"));
    // Both functions are required before any file is opened, because text made by the parser could
    // not be given back without the second.
    if (parse == nullptr || release == nullptr) {
        Error("%s", Tr("the component has no FRU parser\n").c_str());
        return kExitNoComponent;
    }

    const bool check = session.GetOptions().HasCommandOption("check");
    const bool json = session.GetOptions().format == OutputFormat::kJson;
    const bool xml = session.GetOptions().xml;
    // Only ever changed to kExitNotPassed inside the loop, so a good file never hides an earlier
    // bad one: with the second of three files unreadable, the third is still shown and the exit
    // status is 1.
    int status = kExitAnswer;
    Json images = Json::array();
    for (const std::string& path : files) {
        std::vector<unsigned char> image;
        const std::string readError = ReadImage(path, image);
        if (!readError.empty()) {
            Error(Tr("cannot read %s: %s\n").c_str(), path.c_str(), readError.c_str());
            status = kExitNotPassed;
            // JSON keeps an entry for the unreadable file, so a reader can match the images to the
            // files given; the other formats have only the message.
            if (json)
                images.push_back(ImageJson(path, readError, XmlObject(), {}));
            continue;
        }
        // The returned text belongs to this loop and must go back through release. The path is
        // passed along with the bytes, and the last argument asks for the dump.
        char* text = parse(image.data(), static_cast<unsigned>(image.size()), path.c_str(),
                           withDump ? 1 : 0);
        if (text == nullptr) {
            Error(Tr("%s: out of memory\n").c_str(), path.c_str());
            status = kExitNotPassed;
            continue;
        }
        // Works on the raw bytes, not on the parser's text. Without --check the faults are shown
        // but leave the exit status alone.
        const std::vector<FruFault> faults = CheckFruImage(image);
        if (check && !faults.empty())
            status = kExitNotPassed;
        const XmlObject element(text);
        if (json)
            images.push_back(ImageJson(path, "", element, faults));
        else if (xml)
            std::printf("%s\n", text);
        else
            PrintImage(path, element, faults);
        // Comes after the output because --xml prints this very buffer. A new early exit between
        // the parse and this line would have to release the text too.
        release(text);
    }
    // Printed once after the loop, so several files still make a single JSON document.
    if (json) {
        Json document = JsonDocument("fru");
        document["images"] = images;
        PrintJson(document);
    }
    return status;
}

}  // namespace
