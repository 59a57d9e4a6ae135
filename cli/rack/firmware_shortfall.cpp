#include "rack/firmware_shortfall.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "shell/translation.h"
#include "vex/strings.h"
#include "vex/xmldef.h"

namespace {

struct Revision {
    long major = 255, minor = 255;
    bool hasMinor = false;
};

// As the test reads a revision: tokens split at '.', tab and newline; the major number is
// the first token's leading decimal digits, the minor the second token read as hexadecimal
// (one digit counts as that digit followed by 0), both kept to 8 bits. False when a token
// holds no number at all, which the rules leave undefined.
bool ParseRevision(const std::string& text, Revision& revision) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text + ".") {
        if (c == '.' || c == '\t' || c == '\n') {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (tokens.empty() || !std::isdigit(static_cast<unsigned char>(tokens[0][0])))
        return false;
    revision.major = std::strtol(tokens[0].c_str(), nullptr, 10) & 0xFF;
    if (tokens.size() < 2)
        return true;
    char* end = nullptr;
    const long minor = std::strtol(tokens[1].c_str(), &end, 16);
    if (end == tokens[1].c_str())
        return false;
    revision.minor = (tokens[1].size() <= 1 ? minor * 16 : minor) & 0xFF;
    revision.hasMinor = true;
    return true;
}

}  // namespace

std::string FirmwareShortfall(const std::string& chassisFirmware, const std::string& minimum) {
    Revision chassis, least;
    if (!ParseRevision(chassisFirmware, chassis) || !chassis.hasMinor ||
        !ParseRevision(minimum, least))
        return "";
    if (chassis.major >= least.major && chassis.minor >= least.minor)
        return "";  // the numbers pass: the failure has another reason
    // "2.2" is read as 2.20: said, so that a reader does not compare 2.10 with 2.2.
    std::string shown = minimum;
    if (least.hasMinor) {
        const std::string read = strprintf("%ld.%02lx", least.major, least.minor);
        if (read != minimum)
            shown += " (" + strprintf(Tr("read as %s").c_str(), read.c_str()) + ")";
    }
    const std::string held = strprintf(Tr("chassis controller firmware %s, minimum %s").c_str(),
                                       chassisFirmware.c_str(), shown.c_str());
    if (!least.hasMinor)
        return held + ": " + Tr("a minimum without a minor number passes only minor number ff");
    const bool below = chassis.major < least.major ||
                       (chassis.major == least.major && chassis.minor < least.minor);
    if (below)
        return strprintf(Tr("chassis controller firmware %s is below the minimum %s").c_str(),
                         chassisFirmware.c_str(), shown.c_str());
    return held + ": " +
           strprintf(
               Tr("the minor numbers are compared on their own, and %02lx is below %02lx").c_str(),
               chassis.minor, least.minor);
}

std::string FirmwareMinimum(const XmlObject& test, const std::string* given) {
    if (given != nullptr)
        return *given;
    for (const XmlObject* parameter : test.FindObjects(xmldef::parameter))
        if (parameter->GetAttributeValue(xmldef::name, "") == "chassisCntlrFWRev")
            return parameter->GetAttributeValue(xmldef::defaultValue, "");
    return "";
}

bool FirmwareFailedWithoutReason(const XmlObject& result) {
    if (result.GetAttributeValue(xmldef::test, "") != kFirmwareTest ||
        result.GetAttributeValue(xmldef::currentState, "") != xmldef::failed)
        return false;
    for (const XmlObject* error : result.FindObjects(xmldef::error))
        if (error->GetAttributeValue(xmldef::errorCode, "") != "Missing Error Description")
            return false;
    return true;
}
