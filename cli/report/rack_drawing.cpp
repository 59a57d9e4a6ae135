#include "report/rack_drawing.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "report/html_text.h"
#include "report/rack_positions.h"

namespace {

// Layout in SVG user units; the page scales the drawing to its width. The boxes share the
// width left of the fault-word column, which is as wide as the rack's longest fault line
// (at most kMaxFaultWidth) and left out when nothing is faulty.
constexpr int kWidth = 1000;
constexpr int kMargin = 8;
constexpr int kTitleHeight = 24;
constexpr int kGap = 4;
constexpr int kColumnGap = 12;
// A bay fits "⚠ FAULT" in bold; bays widen to fill their row up to kMaxBayWidth.
constexpr int kMinBayWidth = 60, kMaxBayWidth = 120, kBayHeight = 46;
constexpr int kMinComponentWidth = 180, kComponentHeight = 40;
constexpr int kMaxFaultWidth = 180;
constexpr int kFaultLineHeight = 14;
constexpr int kEnclosureGap = 10;
// The font sizes the style gives the labels and fault lines, and the room a label leaves
// on either side inside its box.
constexpr double kFontSize = 11;
constexpr int kTextInset = 3;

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

// The sizes the rack's boxes are drawn at, worked out once for the whole drawing.
struct Layout {
    int boxesWidth;  // from kMargin to the fault column
    int faultX, faultWidth;
    int componentColumns, componentWidth;
    std::set<std::pair<int, int>> boxSizes;  // one clipPath each
};

std::string ClipId(int width, int height) {
    return "clip-" + std::to_string(width) + "x" + std::to_string(height);
}

void DrawPosition(const ChassisModel& chassis, const Position& position, int x, int y, int width,
                  int height, Layout& layout, std::string& out) {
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
    // The labels are cut to the box by their estimated width, and clipped to it as well in
    // case the reader's font is wider still; the title and the tables hold the full text.
    layout.boxSizes.insert({width, height});
    out += "<g transform=\"translate(" + std::to_string(x) + " " + std::to_string(y) +
           ")\" clip-path=\"url(#" + ClipId(width, height) + ")\">";
    const double room = width - 2 * kTextInset;
    out += Text(kTextInset, 16, "label", FitText(label, room, kFontSize));
    const std::string mark = position.state == PositionState::kFault ? "\xE2\x9A\xA0 " : "";
    out += Text(kTextInset, height - 8, "state-text",
                FitText(mark + StateLabel(position.state), room, kFontSize));
    out += "</g></g></a>";
}

// Fault lines of the enclosure, "switch1: OverCurrent Fan2Failed", wrapped at
// kMaxFaultWidth; a word too long for a line of its own is cut by FitText when drawn.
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
            if (TextWidth(line + " " + word, kFontSize) > kMaxFaultWidth && line.size() > 2) {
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

Layout RackLayout(const RackModel& rack) {
    Layout layout{};
    double faultWidth = 0;
    for (const ChassisModel& chassis : rack.chassis)
        for (const std::string& line : FaultLines(chassis))
            faultWidth = std::max(faultWidth, TextWidth(line, kFontSize));
    layout.faultWidth = std::min(kMaxFaultWidth, static_cast<int>(faultWidth) + 1);
    layout.faultX = kWidth - kMargin - layout.faultWidth;
    layout.boxesWidth =
        kWidth - 2 * kMargin - (faultWidth > 0 ? layout.faultWidth + kColumnGap : 0);
    layout.componentColumns = std::max(1, (layout.boxesWidth + kGap) / (kMinComponentWidth + kGap));
    layout.componentWidth =
        (layout.boxesWidth - (layout.componentColumns - 1) * kGap) / layout.componentColumns;
    return layout;
}

int DrawEnclosure(const ChassisModel& chassis, int top, Layout& layout, std::string& out) {
    const std::vector<Position> positions = EnclosurePositions(chassis);
    std::vector<const Position*> bays, components;
    for (const Position& position : positions)
        (position.kind == PartKind::kEnclosureComponent ? components : bays).push_back(&position);
    // The bays fill one row, or as many rows as they need at kMinBayWidth.
    const int bayCount = static_cast<int>(bays.size());
    const int bayColumns =
        std::max(1, std::min(bayCount, (layout.boxesWidth + kGap) / (kMinBayWidth + kGap)));
    const int bayWidth =
        std::min(kMaxBayWidth, (layout.boxesWidth - (bayColumns - 1) * kGap) / bayColumns);
    const int bayRows = (bayCount + bayColumns - 1) / bayColumns;
    const int componentRows = (static_cast<int>(components.size()) + layout.componentColumns - 1) /
                              layout.componentColumns;
    const std::vector<std::string> faults = FaultLines(chassis);
    int height = kTitleHeight + bayRows * (kBayHeight + kGap) +
                 componentRows * (kComponentHeight + kGap) + kMargin;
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

    const int baysTop = top + kTitleHeight;
    for (int i = 0; i < bayCount; ++i)
        DrawPosition(chassis, *bays[i], kMargin + i % bayColumns * (bayWidth + kGap),
                     baysTop + i / bayColumns * (kBayHeight + kGap), bayWidth, kBayHeight, layout,
                     out);
    const int componentsTop = baysTop + bayRows * (kBayHeight + kGap);
    for (size_t i = 0; i < components.size(); ++i) {
        const int column = static_cast<int>(i) % layout.componentColumns;
        const int row = static_cast<int>(i) / layout.componentColumns;
        DrawPosition(chassis, *components[i], kMargin + column * (layout.componentWidth + kGap),
                     componentsTop + row * (kComponentHeight + kGap), layout.componentWidth,
                     kComponentHeight, layout, out);
    }
    int line = top + kTitleHeight + 10;
    for (const std::string& fault : faults) {
        out +=
            "<g clip-path=\"url(#clip-faults)\">" +
            Text(layout.faultX, line, "fault-text", FitText(fault, layout.faultWidth, kFontSize)) +
            "</g>";
        line += kFaultLineHeight;
    }
    out += "</g>";
    return height;
}

}  // namespace

std::string RackDrawing(const RackModel& rack) {
    Layout layout = RackLayout(rack);
    std::string body;
    int top = 0;
    for (const ChassisModel& chassis : rack.chassis)
        top += DrawEnclosure(chassis, top, layout, body) + kEnclosureGap;
    const int height = std::max(top - kEnclosureGap, 1);
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"rack\" viewBox=\"0 0 " +
                      std::to_string(kWidth) + " " + std::to_string(height) +
                      "\" role=\"img\" aria-labelledby=\"rack-drawing-title\">";
    out += "<title id=\"rack-drawing-title\">The rack, enclosures in rack order</title>";
    // Faults are hatched as well as coloured, so they show in grey print too.
    out +=
        "<defs><pattern id=\"hatch\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" "
        "patternTransform=\"rotate(45)\"><rect width=\"8\" height=\"8\" class=\"hatch-ground\"/>"
        "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" class=\"hatch-line\"/></pattern>";
    // The inside of a box (in the box's own coordinates) and the fault column.
    for (const auto& [boxWidth, boxHeight] : layout.boxSizes)
        out += "<clipPath id=\"" + ClipId(boxWidth, boxHeight) +
               "\"><rect x=\"1.5\" y=\"1.5\" width=\"" + std::to_string(boxWidth - 3) +
               "\" height=\"" + std::to_string(boxHeight - 3) + "\"/></clipPath>";
    out += "<clipPath id=\"clip-faults\"><rect x=\"" + std::to_string(layout.faultX) +
           "\" y=\"0\" width=\"" + std::to_string(layout.faultWidth) + "\" height=\"" +
           std::to_string(height) + "\"/></clipPath></defs>";
    out += body;
    out += "</svg>";
    return out;
}
