#include "report/rack_drawing.h"

#include <algorithm>
#include <vector>

#include "report/html_text.h"
#include "report/rack_positions.h"

namespace {

// Layout in SVG user units; the page scales the drawing to its width.
constexpr int kWidth = 1000;
constexpr int kMargin = 8;
constexpr int kTitleHeight = 24;
constexpr int kBayWidth = 58, kBayHeight = 46, kBayGap = 4;
constexpr int kComponentWidth = 134, kComponentHeight = 40, kComponentsPerRow = 5;
constexpr int kFaultColumn = 760;
constexpr int kFaultLineHeight = 14;
constexpr size_t kFaultLineCharacters = 36;
constexpr int kEnclosureGap = 10;

// "3" of "powerSupply3".
std::string TrailingDigits(const std::string& id) {
    const size_t last = id.find_last_not_of("0123456789");
    return last == std::string::npos ? id : id.substr(last + 1);
}

std::string BayLabel(const Position& position) {
    const std::string number = TrailingDigits(position.id);
    switch (position.kind) {
        case PartKind::kManagementProcessor:
            return "MP";
        case PartKind::kBladeEnclosureController:
        case PartKind::kPowerSupplyController:
            return "Ctrl";
        case PartKind::kSwitch:
            return "Sw " + number;
        case PartKind::kBlade:
            return "Bl " + number;
        case PartKind::kPowerSupply:
            return "PS " + number;
        case PartKind::kEnclosureComponent:
            if (position.part && position.part->FruUnreadable())
                return "FRU data unreadable";
            return position.part ? position.part->Get("EnclosureProductName") : "";
    }
    return "";
}

std::string Attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + HtmlText(value) + "\"";
}

std::string Text(int x, int y, const char* cssClass, const std::string& text) {
    return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" class=\"" +
           cssClass + "\">" + HtmlText(text) + "</text>";
}

// "Chassis 1 switch1: FAULT OverCurrent Fan2Failed"
std::string Title(const ChassisModel& chassis, const Position& position, const std::string& label) {
    std::string title = "Chassis " + std::to_string(chassis.index) + " " + position.id + ": " +
                        StateLabel(position.state);
    if (position.kind == PartKind::kEnclosureComponent)
        title += " (" + label + ")";
    if (position.part && position.part->HasFault())
        title += " " + FaultWords(*position.part);
    return title;
}

void DrawPosition(const ChassisModel& chassis, const Position& position, int x, int y, int width,
                  int height, std::string& out) {
    const std::string label = BayLabel(position);
    const char* state = StateName(position.state);
    // A link to the part's row in the tables: the details without the script.
    out += "<a" + Attribute("href", "#" + PositionAnchor(chassis.index, position.id));
    out += Attribute("aria-label", Title(chassis, position, label));
    out += "><g class=\"part ";
    out += state;
    out += "\"";
    out += Attribute("data-chassis", std::to_string(chassis.index));
    out += Attribute("data-position", position.id);
    out += Attribute("data-kind", PartKindName(position.kind));
    out += Attribute("data-state", state);
    out += "><title>" + HtmlText(Title(chassis, position, label)) + "</title>";
    out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" rx=\"3\"/>";
    const size_t characters = position.kind == PartKind::kEnclosureComponent ? 20 : 8;
    out += Text(x + 4, y + 16, "label", ShortText(label, characters));
    const std::string mark = position.state == PositionState::kFault ? "\xE2\x9A\xA0 " : "";
    out += Text(x + 4, y + height - 8, "state-text", mark + StateLabel(position.state));
    out += "</g></a>";
}

// Fault lines of the enclosure, "switch1: OverCurrent Fan2Failed", wrapped.
std::vector<std::string> FaultLines(const ChassisModel& chassis) {
    std::vector<std::string> lines;
    if (!chassis.reported) {
        lines.push_back("not reported");
        return lines;
    }
    for (const Part& part : chassis.parts) {
        const std::string words = FaultWords(part);
        if (words.empty())
            continue;
        std::string line = part.Id() + ":";
        size_t start = 0;
        while (start < words.size()) {
            size_t end = words.find(' ', start);
            if (end == std::string::npos)
                end = words.size();
            const std::string word = words.substr(start, end - start);
            if (line.size() + 1 + word.size() > kFaultLineCharacters && line.size() > 2) {
                lines.push_back(line);
                line = "  ";
            }
            line += " " + word;
            start = end + 1;
        }
        lines.push_back(line);
    }
    return lines;
}

int DrawEnclosure(const ChassisModel& chassis, int top, std::string& out) {
    const std::vector<Position> positions = EnclosurePositions(chassis);
    std::vector<const Position*> bays, components;
    for (const Position& position : positions)
        (position.kind == PartKind::kEnclosureComponent ? components : bays).push_back(&position);
    const int bayRows = bays.empty() ? 0 : 1;
    const int componentRows =
        (static_cast<int>(components.size()) + kComponentsPerRow - 1) / kComponentsPerRow;
    const std::vector<std::string> faults = FaultLines(chassis);
    int height = kTitleHeight + bayRows * (kBayHeight + kBayGap) +
                 componentRows * (kComponentHeight + kBayGap) + kMargin;
    height = std::max(height,
                      kTitleHeight + static_cast<int>(faults.size()) * kFaultLineHeight + kMargin);
    height = std::max(height, kTitleHeight + kBayHeight);

    const PositionState state = EnclosureState(chassis);
    out += "<g class=\"enclosure ";
    out += StateName(state);
    out += "\"";
    out += Attribute("data-chassis", std::to_string(chassis.index));
    out += Attribute("data-kind", chassis.reported ? chassis.Kind() : "");
    out += Attribute("data-state", StateName(state));
    out += ">";
    out += "<rect class=\"frame\" x=\"0\" y=\"" + std::to_string(top) + "\" width=\"" +
           std::to_string(kWidth) + "\" height=\"" + std::to_string(height) + "\"/>";
    std::string title = "Chassis " + std::to_string(chassis.index);
    if (chassis.reported) {
        const std::string name = chassis.Get("chassisName");
        if (!name.empty())
            title += " \xC2\xB7 " + ShortText(name, 40);
        title += " \xC2\xB7 " + chassis.Get("chassisType");
    } else {
        title += " \xC2\xB7 not reported";
    }
    out += Text(kMargin, top + 17, "title", title);

    int y = top + kTitleHeight;
    int x = kMargin;
    for (const Position* bay : bays) {
        DrawPosition(chassis, *bay, x, y, kBayWidth, kBayHeight, out);
        x += kBayWidth + kBayGap;
    }
    if (!bays.empty())
        y += kBayHeight + kBayGap;
    for (size_t i = 0; i < components.size(); ++i) {
        const int column = static_cast<int>(i) % kComponentsPerRow;
        if (i > 0 && column == 0)
            y += kComponentHeight + kBayGap;
        DrawPosition(chassis, *components[i], kMargin + column * (kComponentWidth + kBayGap), y,
                     kComponentWidth, kComponentHeight, out);
    }
    int line = top + kTitleHeight + 10;
    for (const std::string& fault : faults) {
        out += Text(kFaultColumn, line, "fault-text", fault);
        line += kFaultLineHeight;
    }
    out += "</g>";
    return height;
}

}  // namespace

std::string RackDrawing(const RackModel& rack) {
    std::string body;
    int top = 0;
    for (const ChassisModel& chassis : rack.chassis)
        top += DrawEnclosure(chassis, top, body) + kEnclosureGap;
    const int height = std::max(top - kEnclosureGap, 1);
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"rack\" viewBox=\"0 0 " +
                      std::to_string(kWidth) + " " + std::to_string(height) +
                      "\" role=\"img\" aria-labelledby=\"rack-drawing-title\">";
    out += "<title id=\"rack-drawing-title\">The rack, enclosures in rack order</title>";
    // Faults are hatched as well as coloured, so they show in grey print too.
    out +=
        "<defs><pattern id=\"hatch\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" "
        "patternTransform=\"rotate(45)\"><rect width=\"8\" height=\"8\" class=\"hatch-ground\"/>"
        "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" class=\"hatch-line\"/></pattern></defs>";
    out += body;
    out += "</svg>";
    return out;
}
