// dvmLoadHostFile: the host file (docs/host-file.md) into host settings and controllers.
// The whole file is checked before anything is applied, so a bad file changes nothing.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/bounded_read.h"
#include "platform/host_settings.h"
#include "vex/controllers.h"
#include "vex/errors.h"
#include "vex/platform.h"
#include "vex/strings.h"
#include "xml/xml_access.h"

namespace {

// An EEPROM image larger than the 16-bit offset space cannot be addressed.
constexpr size_t kMaxEepromImage = 65536;
// Far above any real host file (a few kilobytes: some controllers and records).
constexpr size_t kMaxHostFile = 1024 * 1024;

class HostFileReader {
  public:
    explicit HostFileReader(const std::string& path) : path_(path) {}

    void Load() {
        switch (base::ReadFileUpTo(path_, kMaxHostFile, text_)) {
            case base::BoundedRead::kRead:
                break;
            case base::BoundedRead::kTooLarge:
                Fail(strprintf("larger than %zu bytes", kMaxHostFile));
            case base::BoundedRead::kUnreadable:
                Fail(std::string("cannot be read: ") + std::strerror(errno));
        }
        pugi::xml_document document;
        try {
            ParseDocumentOrThrow(document, text_.data(), text_.size());
        } catch (const VexWarning& error) {
            Fail(error.what());
        }
        ReadHost(RootElement(document));
        ReplaceHostSettings(factory_, diagsCD_, std::move(unprobed_));
        for (auto& controller : controllers_)
            dvmGetControllerORB()->Register(std::move(controller));
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw VexError("Host file unusable", path_ + ": " + what);
    }
    [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& what) const {
        throw VexError("Host file unusable", strprintf("%s line %d: <%s>: %s", path_.c_str(),
                                                       LineOf(node), node.name(), what.c_str()));
    }

    int LineOf(const pugi::xml_node& node) const {
        ptrdiff_t offset = node.offset_debug();
        if (offset < 0 || static_cast<size_t>(offset) > text_.size())
            return 0;
        return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + offset, '\n'));
    }

    // pugixml gives an empty string for an absent attribute, so leaving a flag out means false.
    // The comparison is exact: "TRUE" or "yes" is an error, not a guess.
    bool Flag(const pugi::xml_node& node, const char* name) const {
        std::string value = node.attribute(name).value();
        if (value.empty() || value == "0" || value == "false")
            return false;
        if (value == "1" || value == "true")
            return true;
        Fail(node, strprintf("%s=\"%s\" is not 0 or 1", name, value.c_str()));
    }

    // An attribute that is present but empty counts as missing.
    std::string Required(const pugi::xml_node& node, const char* name) const {
        std::string value = node.attribute(name).value();
        if (value.empty())
            Fail(node, strprintf("missing %s", name));
        return value;
    }

    // Accepts one or two hexadecimal digits with an optional 0x: "A0", "a0" and "0xA0" all give
    // 160, and "0x5" gives 5. "100" is refused for its length.
    uint8_t HexByte(const pugi::xml_node& node, const char* name) const {
        std::string text = Required(node, name);
        std::string digits = text;
        // The prefix is removed only when something follows it. A bare "0x" keeps its x and is
        // refused by the digit check below.
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
            digits.erase(0, 2);
        if (digits.empty() || digits.size() > 2 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            Fail(node, strprintf("%s=\"%s\" is not a hexadecimal byte", name, text.c_str()));
        // The checks above leave only one or two hex digits, so stoul cannot throw here and the
        // value fits a byte.
        return static_cast<uint8_t>(std::stoul(digits, nullptr, 16));
    }

    // Keeps the trailing slash so that a file name can be appended directly: "a/b/host.xml" gives
    // "a/b/". A path without a slash gives an empty string, which leaves the image path relative
    // to the working directory.
    std::string Folder() const {
        size_t slash = path_.rfind('/');
        return slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    }

    // Nodes that are not elements, such as comments, are skipped, but an unknown element is an
    // error, so a misspelt tag does not go unnoticed.
    void ReadHost(const pugi::xml_node& host) {
        if (std::string(host.name()) != "host")
            Fail(host, "the root element must be <host>");
        factory_ = Flag(host, "factory");
        diagsCD_ = Flag(host, "diagsCD");
        for (pugi::xml_node child = host.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            std::string tag = child.name();
            if (tag == "unprobed")
                ReadUnprobed(child);
            else if (tag == "controller")
                ReadController(child);
            else
                Fail(child, "unknown element");
        }
    }

    // The element is kept as serialised XML, the text that dvmGetUnprobedDeviceInfo later returns
    // under this name. A repeated name is refused, as the map would otherwise keep just the last
    // record.
    void ReadUnprobed(const pugi::xml_node& node) {
        std::string name = Required(node, "name");
        if (unprobed_.count(name))
            Fail(node, "a second record named \"" + name + "\"");
        XmlObject record;
        XmlObjectAccess::FromNode(record, node);
        unprobed_[name] = record.GetXmlString();
    }

    void ReadController(const pugi::xml_node& node) {
        std::string name = Required(node, "name");
        if (!controllerNames_.insert(name).second)
            Fail(node, "a second controller named \"" + name + "\"");
        std::string kind = Required(node, "kind");
        if (kind == "linux") {
            if (node.first_child().type() == pugi::node_element)
                Fail(node.first_child(), "a linux controller has no children");
            controllers_.push_back(std::make_unique<LinuxI2CController>(name));
        } else if (kind == "simulated") {
            auto controller = std::make_unique<SimulatedKestolController>(name);
            for (pugi::xml_node e = node.first_child(); e; e = e.next_sibling()) {
                if (e.type() != pugi::node_element)
                    continue;
                if (std::string(e.name()) != "eeprom")
                    Fail(e, "unknown element");
                ReadEeprom(e, *controller);
            }
            controllers_.push_back(std::move(controller));
        } else {
            Fail(node, "unknown controller kind \"" + kind + "\"");
        }
    }

    void ReadEeprom(const pugi::xml_node& node, SimulatedKestolController& controller) {
        uint8_t bus = HexByte(node, "bus");
        uint8_t device = HexByte(node, "device");
        bool failRead = Flag(node, "failRead");
        std::string file = node.attribute("file").value();
        std::vector<uint8_t> image;
        // A faulty EEPROM needs no image; any other needs one.
        if (!file.empty() || !failRead) {
            if (file.empty())
                Fail(node, "missing file");
            std::string imagePath = (file[0] == '/') ? file : Folder() + file;
            std::string bytes;
            switch (base::ReadFileUpTo(imagePath, kMaxEepromImage, bytes)) {
                case base::BoundedRead::kRead:
                    break;
                case base::BoundedRead::kTooLarge:
                    Fail(node, strprintf("%s is larger than %zu bytes", imagePath.c_str(),
                                         kMaxEepromImage));
                case base::BoundedRead::kUnreadable:
                    Fail(node, "cannot read " + imagePath + ": " + std::strerror(errno));
            }
            image.assign(bytes.begin(), bytes.end());
        }
        controller.AddEeprom(bus, device, std::move(image), failRead);
    }

    std::string path_;
    std::string text_;
    bool factory_ = false;
    bool diagsCD_ = false;
    std::map<std::string, std::string> unprobed_;
    std::vector<std::unique_ptr<Controller>> controllers_;
    std::set<std::string> controllerNames_;  // a name set, so checking each is not quadratic
};

}  // namespace

void dvmLoadHostFile(const std::string& path) {
    HostFileReader(path).Load();
}
