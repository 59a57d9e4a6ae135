// fru: decodes FRU EEPROM image files with the component's parser (VorlanParseFruImage,
// looked up in the loaded library) and shows each card's fields.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "session.h"
#include "vex/vex.h"
#include "vorlan/fru_tool.h"

namespace {

int RunFru(Session& session, const std::vector<std::string>& args);

VEXHOST_COMMAND(Fru, "fru",
                "fru [--dump] FILE...\n"
                "      decodes FRU EEPROM image files: the card's chassis and board fields and\n"
                "      mezzanine port identifiers; --dump adds the hex dump, --xml prints the\n"
                "      parser's elements",
                RunFru)

// An image holds at most 1024 bytes; one more byte read tells the parser it is too long.
constexpr size_t kReadLimit = 1025;

bool ReadImage(const std::string& path, std::vector<unsigned char>& image) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    image.resize(kReadLimit);
    const size_t got = std::fread(image.data(), 1, image.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    image.resize(got);
    return !failed;
}

void PrintProperties(const XmlObject& structure, bool dump) {
    for (const XmlObject* property : structure.FindObjects(xmldef::property)) {
        if (dump)
            std::printf("    %s  %s\n", property->GetAttributeValue(xmldef::name).c_str(),
                        property->GetAttributeValue(xmldef::value).c_str());
        else
            std::printf("  %-24s %s\n", property->GetAttributeValue(xmldef::caption).c_str(),
                        property->GetAttributeValue(xmldef::value).c_str());
    }
}

// The card's line, then its decoded fields, then (when asked) the dump.
void PrintImage(const std::string& path, const XmlObject& element) {
    const XmlObject* device = nullptr;
    for (const XmlObject& child : element.GetObjects()) {
        if (child.GetTag() == xmldef::device)
            device = &child;
    }
    std::printf(
        "%s: %s\n", path.c_str(),
        device != nullptr ? device->GetAttributeValue(xmldef::value).c_str() : "no FRU data");
    for (const XmlObject& child : element.GetObjects()) {
        if (child.GetTag() != xmldef::structure)
            continue;
        const bool dump = child.GetAttributeValue(xmldef::name).rfind("RawFruData_", 0) == 0;
        if (dump)
            std::printf("  %s\n", child.GetAttributeValue(xmldef::caption).c_str());
        PrintProperties(child, dump);
    }
}

int RunFru(Session& session, const std::vector<std::string>& args) {
    const Command& command = *CommandRegistry::Find("fru");
    bool withDump = false;
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        if (arg == "--dump")
            withDump = true;
        else
            files.push_back(arg);
    }
    if (files.empty())
        return UsageError(command, "no image file");

    auto parse =
        reinterpret_cast<decltype(&VorlanParseFruImage)>(session.Symbol("VorlanParseFruImage"));
    auto release =
        reinterpret_cast<decltype(&VorlanFreeFruText)>(session.Symbol("VorlanFreeFruText"));
    if (parse == nullptr || release == nullptr) {
        std::fprintf(stderr, "vexhost: the component has no FRU parser\n");
        return kExitNoComponent;
    }

    int status = kExitAnswer;
    const bool xml = session.GetOptions().xml;
    for (const std::string& path : files) {
        std::vector<unsigned char> image;
        if (!ReadImage(path, image)) {
            std::fprintf(stderr, "vexhost: cannot read %s\n", path.c_str());
            status = kExitNotPassed;
            continue;
        }
        char* text = parse(image.data(), static_cast<unsigned>(image.size()), path.c_str(),
                           withDump ? 1 : 0);
        if (text == nullptr) {
            std::fprintf(stderr, "vexhost: %s: out of memory\n", path.c_str());
            status = kExitNotPassed;
            continue;
        }
        if (xml) {
            std::printf("%s\n", text);
        } else {
            const XmlObject element(text);
            PrintImage(path, element);
        }
        release(text);
    }
    return status;
}

}  // namespace
