/*
 * Turns the text of the XML rack file into a RackConfig, refusing what it can't accept with a
 * message that names the file and, for most faults, the line. LoadRackFile reads the file through
 * ReadChecked, which tests type, owner and mode, and hands the text to ParseRackText. There one
 * Parser walks the elements in document order, then checks that the server's chassis exists and
 * merges the credentials file, since both need the full chassis list. Inside the parser errors
 * travel as RackFileError; ParseRackText turns them into a false return and an error string.
 */
#include "rack_file.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <OpenIPMI/ipmi_auth.h>
#include <OpenIPMI/ipmi_conn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "base/bounded_read.h"

namespace xrbipmb {
namespace ipmi {

const char* const kFixedRackPath = "/etc/vorlan/ipmi-rack.xml";

namespace {

// 1048576 bytes. ReadChecked applies it to the rack file and to the credentials file alike; a
// larger one fails with the text for EFBIG.
constexpr size_t kMaxFileBytes = 1 << 20;

// A problem with its line; thrown inside the parser only, caught in ParseRackText.
struct RackFileError {
    std::string text;
};

// Keeps references to its three strings, so they must outlive it; ParseRackText uses it as a
// temporary within one statement. One Parser serves one document, because passwordInFile_ is never
// reset.
class Parser {
  public:
    Parser(const std::string& text, const std::string& source, const std::string& folder)
        : text_(text), source_(source), folder_(folder) {}

    void Parse(RackConfig* config);

  private:
    // Never returns, which is why callers such as Flag can end on it without a return value, and
    // why code after a failed check may rely on the checked value.
    [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& what) const {
        throw RackFileError{source_ + ":" + std::to_string(LineOf(node)) + ": <" + node.name() +
                            ">: " + what};
    }
    size_t LineOf(const pugi::xml_node& node) const {
        const ptrdiff_t offset = node.offset_debug();
        size_t line = 1;
        for (ptrdiff_t i = 0; i < offset && i < static_cast<ptrdiff_t>(text_.size()); ++i) {
            if (text_[static_cast<size_t>(i)] == '\n')
                ++line;
        }
        return line;
    }
    long Number(const pugi::xml_node& node, const char* name, long low, long high, long fallback,
                bool required) const;
    bool Flag(const pugi::xml_node& node, const char* name) const;
    std::string Text(const pugi::xml_node& node, const char* name, bool required) const;
    void CheckAttributes(const pugi::xml_node& node,
                         std::initializer_list<const char*> known) const;
    void ParseServer(const pugi::xml_node& node, RackConfig* config);
    void ParseChassis(const pugi::xml_node& node, ChassisConfig* c);
    void ParseBmc(const pugi::xml_node& node, ChassisConfig* c);
    SensorSource ParseSource(const pugi::xml_node& node, bool bit) const;
    std::string Locator(const pugi::xml_node& node) const;
    void ReadPasswords(const pugi::xml_node& root, RackConfig* config);

    const std::string& text_;
    const std::string& source_;
    const std::string& folder_;
    // Set by ParseBmc when a password attribute is present, even an empty one. Passwords from the
    // credentials file don't set it, so it tells LoadRackFile whether the rack file itself must be
    // private.
    bool passwordInFile_ = false;
};

// Returns the attribute as a number within low to high, both included. Callers cast the result to
// narrower types, so the range they pass must fit the target field. The fallback is returned
// without a range check and matters only when the attribute is absent and not required.
long Parser::Number(const pugi::xml_node& node, const char* name, long low, long high,
                    long fallback, bool required) const {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) {
        if (required)
            Fail(node, std::string("attribute '") + name + "' is missing");
        return fallback;
    }
    const char* value = a.value();
    char* end = nullptr;
    errno = 0;
    // Base 0 takes decimal, 0x hexadecimal and leading-zero octal: "0x20" gives 32 and "010" gives
    // 8. The end pointer must reach the terminator, so "12x" is refused, and errno, cleared just
    // before, reveals a value too large for long.
    const long n = std::strtol(value, &end, 0);
    if (*value == '\0' || *end != '\0' || errno != 0 || n < low || n > high) {
        char range[64];
        std::snprintf(range, sizeof(range), "%ld to %ld", low, high);
        Fail(node, std::string("attribute '") + name + "' = '" + value + "' is not a number from " +
                       range);
    }
    return n;
}

// Absent means false. Only the four lower-case spellings compared here are accepted, so "yes" or
// "True" is an error rather than a silent false.
bool Parser::Flag(const pugi::xml_node& node, const char* name) const {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return false;
    const std::string v = a.value();
    if (v == "true" || v == "1")
        return true;
    if (v == "false" || v == "0")
        return false;
    Fail(node, std::string("attribute '") + name + "' = '" + v + "' is not true or false");
}

// A missing optional attribute gives an empty string, because a null pugixml attribute has "" as
// its value. Callers that must tell absent from empty test node.attribute() themselves, as Locator
// and ParseBmc do.
std::string Parser::Text(const pugi::xml_node& node, const char* name, bool required) const {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a && required)
        Fail(node, std::string("attribute '") + name + "' is missing");
    return a.value();
}

// Refuses attributes outside the list, so a misspelt optional name can't quietly leave its
// fallback in force. An attribute newly read by a Parse method must also be added to that method's
// list, or files that use it are rejected.
void Parser::CheckAttributes(const pugi::xml_node& node,
                             std::initializer_list<const char*> known) const {
    for (const pugi::xml_attribute& a : node.attributes()) {
        bool found = false;
        for (const char* k : known)
            found = found || std::strcmp(k, a.name()) == 0;
        if (!found)
            Fail(node, std::string("unknown attribute '") + a.name() + "'");
    }
}

void Parser::Parse(RackConfig* config) {
    pugi::xml_document doc;
    // load_buffer parses its own copy and leaves text_ unchanged, so offsets can still be counted
    // in it here and in LineOf.
    const pugi::xml_parse_result parsed = doc.load_buffer(text_.data(), text_.size());
    if (!parsed) {
        size_t line = 1;
        for (ptrdiff_t i = 0; i < parsed.offset && i < static_cast<ptrdiff_t>(text_.size()); ++i)
            line += text_[static_cast<size_t>(i)] == '\n' ? 1 : 0;
        throw RackFileError{source_ + ":" + std::to_string(line) +
                            ": not well-formed XML: " + parsed.description()};
    }
    const pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "ipmiRack") != 0)
        throw RackFileError{source_ + ": the root element is <" + std::string(root.name()) +
                            ">, not <ipmiRack>"};
    CheckAttributes(root, {"name", "credentials"});
    config->source = source_;
    config->name = Text(root, "name", true);
    if (config->name.empty() || config->name.size() > kMaxNameCharacters)
        Fail(root, "the rack's name must have 1 to 99 characters");
    // Chassis keys are unique within a rack: Find and the credentials lines both pick a chassis by
    // key alone.
    std::set<uint16_t> keys;
    for (const pugi::xml_node& node : root.children()) {
        // Comments and other non-element nodes are skipped; only an element with an unknown name
        // is an error.
        if (node.type() != pugi::node_element)
            continue;
        const std::string tag = node.name();
        if (tag == "server") {
            ParseServer(node, config);
        } else if (tag == "chassis") {
            // Tested before parsing, so the chassis that would exceed the limit is reported at its
            // own line.
            if (config->chassis.size() == kMaxChassis)
                Fail(node, "a rack has at most 12 chassis");
            ChassisConfig c;
            ParseChassis(node, &c);
            if (!keys.insert(c.key).second)
                Fail(node, "a second chassis with key " + Text(node, "key", true));
            config->chassis.push_back(std::move(c));
        } else {
            Fail(node, "unknown element");
        }
    }
    // Done after the loop because the server element may stand before the chassis it names. A
    // server outside the rack has no chassis to look up.
    if (!config->outside && config->Find(config->serverChassis) == nullptr)
        throw RackFileError{source_ + ": <server chassis> names no chassis of the rack"};
    // Must follow the loop too: each credentials line is matched against the chassis already
    // collected.
    ReadPasswords(root, config);
    config->passwordInRackFile = passwordInFile_;
}

// With outside set, chassis and slot are permitted but not read, so those two fields keep the
// values they had. Otherwise chassis is required and slot falls back to 0x80.
void Parser::ParseServer(const pugi::xml_node& node, RackConfig* config) {
    CheckAttributes(node, {"chassis", "slot", "outside"});
    config->outside = Flag(node, "outside");
    if (!config->outside) {
        config->serverChassis = static_cast<uint16_t>(Number(node, "chassis", 1, 0xFFFF, 0, true));
        config->serverSlot = static_cast<uint8_t>(Number(node, "slot", 0, 0xFF, 0x80, false));
    }
}

// Returns an empty string when there is no locator. A locator attribute that is present must have
// 1 to 16 characters and excludes controller and fru, since it already stands for both. The tests
// look at the attributes as written, so even a controller that equals the fallback is refused
// beside a locator.
std::string Parser::Locator(const pugi::xml_node& node) const {
    const std::string locator = Text(node, "locator", false);
    if (node.attribute("locator") && (locator.empty() || locator.size() > 16))
        Fail(node, "a locator is an SDR device ID string of 1 to 16 characters");
    if (node.attribute("locator") && (node.attribute("controller") || node.attribute("fru")))
        Fail(node, "a locator says where the device is: no controller or fru beside it");
    return locator;
}

// Reads where one health reading comes from. The controller defaults to the BMC, while the sensor
// number is always required; 0xFF is not a valid sensor number in IPMI, hence the limit of 0xFE.
// With bit set, an offset from 0 to 14 selects one of the 15 states a discrete sensor can report,
// and inverted is read as well.
SensorSource Parser::ParseSource(const pugi::xml_node& node, bool bit) const {
    SensorSource s;
    s.controller = static_cast<uint8_t>(Number(node, "controller", 0x02, 0xFE, kBmcAddress, false));
    s.sensor = static_cast<uint8_t>(Number(node, "sensor", 0, 0xFE, 0, true));
    if (bit) {
        s.offset = static_cast<uint8_t>(Number(node, "offset", 0, 14, 0, true));
        s.inverted = Flag(node, "inverted");
    }
    return s;
}

// Fills one chassis from its attributes first and its child elements after, in document order. The
// attributes come first because blade elements are checked against bladeSlots. Child elements may
// stand in any order.
void Parser::ParseChassis(const pugi::xml_node& node, ChassisConfig* c) {
    CheckAttributes(node, {"key", "kind", "recordId", "powerZone", "name", "fru", "bladeSlots"});
    c->key = static_cast<uint16_t>(Number(node, "key", 1, 0xFFFF, 0, true));
    c->kind = static_cast<uint16_t>(Number(node, "kind", 0, 8, 0, true));
    c->recordId = static_cast<uint16_t>(Number(node, "recordId", 0, 0xFFFF, 0, false));
    c->powerZone = static_cast<uint8_t>(Number(node, "powerZone", 0, 0xFF, 0, false));
    c->name = Text(node, "name", false);
    if (c->name.size() > kMaxNameCharacters)
        Fail(node, "a chassis name has at most 99 characters");
    c->chassisFru.fruDevice = static_cast<uint8_t>(Number(node, "fru", 0, 0xFE, 0, false));
    // Presence is recorded apart from the count: bladeSlots="0" marks the blades as configured
    // with no slots, which differs from leaving the attribute out.
    if (node.attribute("bladeSlots")) {
        c->bladesConfigured = true;
        c->bladeSlots = static_cast<size_t>(Number(node, "bladeSlots", 0, 16, 0, true));
    }
    bool hasBmc = false;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string tag = child.name();
        if (tag == "bmc") {
            if (hasBmc)
                Fail(child, "a chassis has one BMC");
            hasBmc = true;
            ParseBmc(child, c);
        } else if (tag == "managementProcessor") {
            CheckAttributes(child, {"device", "controller", "locator"});
            c->hasManagementProcessor = true;
            c->managementProcessorDevice =
                static_cast<uint8_t>(Number(child, "device", 1, 8, 0, true));
            c->managementProcessorController =
                static_cast<uint8_t>(Number(child, "controller", 0x02, 0xFE, kBmcAddress, false));
            c->managementProcessorLocator = Locator(child);
        } else if (tag == "device") {
            CheckAttributes(child, {"number", "controller", "fru", "locator"});
            const auto number = static_cast<uint8_t>(Number(child, "number", 1, 0x93, 0, true));
            FruLocation where;
            where.controller =
                static_cast<uint8_t>(Number(child, "controller", 0x02, 0xFE, kBmcAddress, false));
            where.fruDevice = static_cast<uint8_t>(Number(child, "fru", 0, 0xFE, 0, false));
            where.locator = Locator(child);
            // emplace leaves an existing entry alone and reports it in second, so a repeated
            // number becomes an error instead of one mapping hiding the other. Supplies, switches
            // and health fields use the same test.
            if (!c->devices.emplace(number, where).second)
                Fail(child, "device " + std::to_string(number) + " is mapped twice");
        } else if (tag == "supply") {
            CheckAttributes(child, {"position", "sensor", "controller", "empty"});
            const int position = static_cast<int>(Number(child, "position", 1, 6, 0, true));
            SupplyMapping m;
            m.empty = Flag(child, "empty");
            // A position marked empty needs no sensor, so its source attributes are allowed but
            // not read.
            if (!m.empty)
                m.sensor = ParseSource(child, false);
            if (!c->supplies.emplace(position, m).second)
                Fail(child, "supply " + std::to_string(position) + " is mapped twice");
        } else if (tag == "switch") {
            CheckAttributes(child, {"position", "type"});
            const int position = static_cast<int>(Number(child, "position", 1, 2, 0, true));
            SwitchMapping m;
            m.type = static_cast<uint8_t>(Number(child, "type", 1, 2, 0, true));
            if (!c->switches.emplace(position, m).second)
                Fail(child, "switch " + std::to_string(position) + " is declared twice");
        } else if (tag == "bit" || tag == "value") {
            const bool bit = tag == "bit";
            if (bit) {
                CheckAttributes(child, {"record", "position", "field", "bit", "sensor", "offset",
                                        "controller", "inverted"});
            } else {
                CheckAttributes(child, {"record", "position", "field", "sensor", "controller"});
            }
            // Builds the key under which a health source is stored: record, field and, if given,
            // position, joined by dots. For example record="a", field="b" and position="2" give
            // "a.b.2"; without a position the key is "a.b". Position is parsed as a number first,
            // so "0x2" gives the same key as "2".
            std::string field = Text(child, "record", true) + "." + Text(child, "field", true);
            if (child.attribute("position"))
                field += "." + std::to_string(Number(child, "position", 1, 6, 0, true));
            if (bit) {
                const int index = static_cast<int>(Number(child, "bit", 0, 15, 0, true));
                // A bit field collects one source per bit index, so several bit elements may share
                // a key as long as their indexes differ. The subscript creates the field's map at
                // its first bit.
                if (!c->health.bits[field].emplace(index, ParseSource(child, true)).second)
                    Fail(child, field + " bit " + std::to_string(index) + " is mapped twice");
            } else if (!c->health.values.emplace(field, ParseSource(child, false)).second) {
                // A value has a single source for the whole field, so the same key may not occur
                // twice.
                Fail(child, field + " is mapped twice");
            }
        } else if (tag == "blade") {
            CheckAttributes(child, {"slot", "manufacturer", "productId"});
            // Without bladeSlots there is no upper bound to check the slot against. With
            // bladeSlots="4", slots 1 to 4 pass and 5 is refused; with "0" the range is empty and
            // any blade fails.
            if (!c->bladesConfigured)
                Fail(child, "a blade needs bladeSlots on its chassis");
            Blade b;
            b.slot = static_cast<uint8_t>(
                Number(child, "slot", 1, static_cast<long>(c->bladeSlots), 0, true));
            b.manufacturer = static_cast<uint8_t>(Number(child, "manufacturer", 0, 0xFF, 0, false));
            b.productId = static_cast<uint16_t>(Number(child, "productId", 1, 0xFFFF, 0, true));
            c->blades.push_back(b);
        } else {
            Fail(child, "unknown element");
        }
    }
    if (!hasBmc)
        Fail(node, "the chassis has no <bmc>");
    // Composed after the loop because it needs the host and port that ParseBmc stores. snprintf
    // cuts the text to 95 characters, so a very long host name is shortened here while bmc.host
    // keeps it whole.
    char name[96];
    std::snprintf(name, sizeof(name), "chassis 0x%04x (%s:%s)", c->key, c->bmc.host.c_str(),
                  c->bmc.port.c_str());
    c->bmc.name = name;
}

// Fills the connection settings of the chassis. Only host is required; the rest have fallbacks,
// such as port 623, cipher suite 3, privilege admin and RMCP+ authentication.
void Parser::ParseBmc(const pugi::xml_node& node, ChassisConfig* c) {
    CheckAttributes(node, {"host", "port", "user", "password", "cipherSuite", "privilege",
                           "authentication", "quirks", "timeoutMs"});
    BmcSettings& b = c->bmc;
    b.host = Text(node, "host", true);
    if (b.host.empty())
        Fail(node, "attribute 'host' is empty");
    // Going through Number checks the port and brings it to plain decimal: "0x26F" is stored as
    // "623".
    b.port = std::to_string(Number(node, "port", 1, 65535, 623, false));
    b.user = Text(node, "user", false);
    if (b.user.size() > 16)
        Fail(node, "an IPMI user name has at most 16 characters");
    if (node.attribute("password")) {
        b.password = Text(node, "password", false);
        passwordInFile_ = true;
    }
    // The wide range lets the two checks below explain why a suite is refused, instead of a bare
    // range message. Suites 1 to 14 get through.
    b.cipherSuite = static_cast<int>(Number(node, "cipherSuite", 0, 255, 3, false));
    if (b.cipherSuite >= 15)
        Fail(node, "cipher suite " + std::to_string(b.cipherSuite) +
                       " needs SHA-256 (suites 15 to 19) or is not standard; OpenIPMI offers "
                       "suites 1 to 14");
    if (b.cipherSuite == 0)
        Fail(node, "cipher suite 0 sends the password and every request unauthenticated");
    // Tests the attribute itself, so only an absent privilege means admin; privilege="" reaches
    // the error below. The authentication attribute is treated the same way.
    const std::string privilege =
        node.attribute("privilege") ? node.attribute("privilege").value() : "admin";
    if (privilege == "user")
        b.privilege = IPMI_PRIVILEGE_USER;
    else if (privilege == "operator")
        b.privilege = IPMI_PRIVILEGE_OPERATOR;
    else if (privilege == "admin")
        b.privilege = IPMI_PRIVILEGE_ADMIN;
    else
        Fail(node, "privilege '" + privilege + "' is not user, operator or admin");
    const std::string auth =
        node.attribute("authentication") ? node.attribute("authentication").value() : "rmcp+";
    if (auth == "rmcp+")
        b.authType = IPMI_AUTHTYPE_RMCP_PLUS;
    else if (auth == "md5")
        b.authType = IPMI_AUTHTYPE_MD5;
    else
        Fail(node, "authentication '" + auth + "' is not rmcp+ or md5");
    std::istringstream quirks(Text(node, "quirks", false));
    std::string quirk;
    // Each name ORs its flag into hacks, so names combine and repeats do no harm. Items aren't
    // trimmed: "integrity-sik, 20-as-main-address" fails on the space after the comma. Empty items
    // are skipped, as is an absent attribute.
    while (std::getline(quirks, quirk, ',')) {
        if (quirk == "rakp3-wrong-rolem")
            b.hacks |= IPMI_CONN_HACK_RAKP3_WRONG_ROLEM;
        else if (quirk == "integrity-sik")
            b.hacks |= IPMI_CONN_HACK_RMCPP_INTEG_SIK;
        else if (quirk == "20-as-main-address")
            b.hacks |= IPMI_CONN_HACK_20_AS_MAIN_ADDR;
        else if (!quirk.empty())
            Fail(node, "unknown quirk '" + quirk + "'");
    }
    b.timeoutMs = static_cast<int>(Number(node, "timeoutMs", 50, 60000, 1000, false));
}

// Merges the credentials file into the chassis already parsed. Each useful line is a chassis key
// or * and a password; blank lines and lines starting with # are skipped. A rack without a
// credentials attribute is left as it is. A chassis that ends up with no password is not reported
// here.
void Parser::ReadPasswords(const pugi::xml_node& root, RackConfig* config) {
    const std::string file = root.attribute("credentials").value();
    if (file.empty())
        return;
    // A relative name is taken from the rack file's folder: "pw" beside /etc/vorlan/ipmi-rack.xml
    // becomes "/etc/vorlan/pw", whatever the working directory.
    const std::string path = file[0] == '/' || folder_.empty() ? file : folder_ + "/" + file;
    std::string text, error;
    if (!ReadSecretFile(path, &text, &error))
        throw RackFileError{source_ + ": credentials: " + error};
    std::istringstream lines(text);
    std::string line;
    size_t number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const size_t gap = line.find_first_of(" \t", start);
        // Finds the password's first character, or npos when the line holds just a key. For
        // "0x0101 abc" start is 0, gap is 6 and secret is 7.
        const size_t secret = gap == std::string::npos ? gap : line.find_first_not_of(" \t", gap);
        if (secret == std::string::npos) {
            throw RackFileError{path + ":" + std::to_string(number) +
                                ": a line is a chassis key (or *) and a password"};
        }
        const std::string key = line.substr(start, gap - start);
        // Runs to the end of the line, so a password may contain spaces, and trailing ones count
        // as part of it and toward the 20-character limit.
        const std::string password = line.substr(secret);
        if (password.size() > 20)
            throw RackFileError{path + ":" + std::to_string(number) +
                                ": an IPMI password has at most 20 characters"};
        bool matched = false;
        for (ChassisConfig& c : config->chassis) {
            char* end = nullptr;
            const long k = std::strtol(key.c_str(), &end, 0);
            // A * line fills only chassis that still have no password, whether from the rack file
            // or an earlier line. A keyed line replaces what is there, so it wins over * in either
            // order, and the last of two lines for one key counts. Keys compare as numbers, so
            // "0x10" and "16" name the same chassis; text left after the number matches nothing.
            if (key == "*" ? c.bmc.password.empty() : (*end == '\0' && k == c.key)) {
                c.bmc.password = password;
                matched = true;
            }
        }
        // A key that fits no chassis is an error, so a mistyped key doesn't go unnoticed. A * line
        // may match none, for instance when each chassis already has its password.
        if (!matched && key != "*")
            throw RackFileError{path + ":" + std::to_string(number) + ": key " + key +
                                " names no chassis of the rack"};
    }
}

// Reads a regular file of limited size into text after checking its owner and mode. The secret
// flag demands the effective user as owner and no access for group and others; rootOwned demands
// root as owner and no write access for them. With both set, the secret rule alone is tested. The
// descriptor is closed on success and failure alike.
bool ReadChecked(const std::string& path, bool secret, bool rootOwned, std::string* text,
                 std::string* error) {
    // The file is opened before it is examined, so the fstat checks and the read concern the same
    // file even if the path is replaced meanwhile. O_NONBLOCK keeps the open from hanging on a
    // FIFO without a writer, and O_NOCTTY keeps a terminal from becoming the controlling one; the
    // regular-file check then refuses both.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        *error = path + ": not a regular file";
        // The masks keep the permission bits that are forbidden. For a secret, mode 0640 & 077
        // leaves 040 and is refused, while 0600 leaves 0. The rootOwned branch below uses 022, so
        // 0644 passes and 0664 doesn't.
        ok = false;
    } else if (ok && secret && (st.st_uid != geteuid() || (st.st_mode & 077) != 0)) {
        *error = path +
                 ": holds passwords, so it must belong to this user and give group and others "
                 "no access (chmod 600)";
        ok = false;
    } else if (ok && rootOwned && (st.st_uid != 0 || (st.st_mode & 022) != 0)) {
        *error = path +
                 ": read with raised privileges, so it must belong to root and be "
                 "writable by root alone";
        ok = false;
    } else if (ok) {
        const base::BoundedRead read = base::ReadUpTo(fd, kMaxFileBytes, *text);
        // EFBIG is supplied by hand because a file over the limit is no failed system call; for
        // other failures errno must still be the one the read left, so nothing may come between.
        if (read != base::BoundedRead::kRead) {
            *error =
                path + ": " + std::strerror(read == base::BoundedRead::kTooLarge ? EFBIG : errno);
            ok = false;
        }
    }
    close(fd);
    return ok;
}

}  // namespace

// Returns a pointer into the chassis vector, or nullptr when no chassis has the key. The pointer
// lasts only until the vector is changed or destroyed.
const ChassisConfig* RackConfig::Find(uint16_t key) const {
    for (const ChassisConfig& c : chassis) {
        if (c.key == key)
            return &c;
    }
    return nullptr;
}

std::string RackFilePath(bool* privileged) {
    // A set-user-ID host, or one with file capabilities: the environment is not its user's
    // to trust, so only the fixed, root-owned file counts.
    *privileged = getauxval(AT_SECURE) != 0;
    // secure_getenv returns null under the same AT_SECURE condition, so a privileged process falls
    // through to the fixed path. An empty variable counts as unset.
    const char* path = secure_getenv("XRBIPMB_IPMI_RACK");
    if (path != nullptr && *path != '\0')
        return path;
    return kFixedRackPath;
}

bool ReadSecretFile(const std::string& path, std::string* text, std::string* error) {
    return ReadChecked(path, true, false, text, error);
}

// Parses text already in memory; source is the name shown in messages and folder the base for a
// relative credentials path, so the call may still read that second file.
bool ParseRackText(const std::string& text, const std::string& source, const std::string& folder,
                   RackConfig* config, std::string* error) {
    try {
        // Parsing into a local object leaves *config untouched on failure; it is replaced only
        // once the passwords are merged too.
        RackConfig parsed;
        Parser(text, source, folder).Parse(&parsed);
        *config = std::move(parsed);
        return true;
    } catch (const RackFileError& e) {
        *error = e.text;
        return false;
    }
}

// Takes the config from a path. When privileged is set, the file must belong to root and be
// writable by root alone. Use config only when the result is true: the last check runs after it
// has been filled, so a false return can leave it changed.
bool LoadRackFile(const std::string& path, bool privileged, RackConfig* config,
                  std::string* error) {
    std::string text;
    if (!ReadChecked(path, false, privileged, &text, error))
        return false;
    const size_t slash = path.rfind('/');
    // "/etc/vorlan/ipmi-rack.xml" gives "/etc/vorlan", and a bare "rack.xml" gives ".".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!ParseRackText(text, path, folder, config, error))
        return false;
    // Passwords written into the rack file itself ask the same care as a credentials file.
    std::string again;
    // Whether the stricter rule applies is known only after parsing, so the file is opened and
    // checked a second time. The text read here is dropped; only the owner and mode verdict
    // counts.
    return !config->passwordInRackFile || ReadChecked(path, true, false, &again, error);
}

}  // namespace ipmi
}  // namespace xrbipmb
