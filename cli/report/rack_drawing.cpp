#include "report/rack_drawing.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "report/html_text.h"
#include "report/rack_positions.h"
#include "shell/translation.h"

namespace {

// Layout in SVG user units; the page scales each drawing to its width. The wide drawing
// keeps the fault words in a column at the right, as wide as the rack's longest fault line
// (at most kMaxFaultWidth, left out when nothing is faulty); the narrow one, drawn at about
// its own size in a 400 px window, puts them below the parts.
constexpr int kWideWidth = 1000, kNarrowWidth = 400;
constexpr int kMargin = 8;
constexpr int kTitleHeight = 24;
constexpr int kGap = 4;
constexpr int kColumnGap = 12;
// A box holds three lines: its name, its readings, its state ("⚠ FAULT" in bold).
constexpr int kMinBoxWidth = 185, kMaxBoxWidth = 220, kBoxHeight = 56;
constexpr int kMinComponentWidth = 180;
constexpr int kMaxFaultWidth = 180;
constexpr int kFaultLineHeight = 14;
// The font sizes the style gives the labels and fault lines and the readings, and the room
// a label leaves on either side inside its box.
constexpr double kFontSize = 11, kReadingsFontSize = 10;
constexpr int kTextInset = 3;

std::string Attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + HtmlText(value) + "\"";
}

std::string Text(int x, int y, const char* cssClass, const std::string& text) {
    return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" class=\"" +
           cssClass + "\">" + HtmlText(text) + "</text>";
}

// "Chassis 1, supply 3 of 4 reported: FAULT Fail"; names from the rack isolated.
std::string Title(const IdentifiedChassis& chassis, const ShownPart& shown) {
    std::string title = Tr("Chassis") + " " + std::to_string(chassis.index) + ", " +
                        Isolated(PartName(shown)) + ": " + StateLabel(shown.state);
    const std::string readings = PartReadings(shown);
    if (!readings.empty())
        title += " (" + Isolated(readings) + ")";
    if (shown.part && shown.part->HasFault())
        title += " " + Isolated(FaultWords(*shown.part));
    return title;
}

// "supply 3 of 4 reported: Fail", wrapped at width; a word too long for a line of its own
// is cut by FitText when drawn.
std::vector<std::string> FaultLines(const IdentifiedChassis& chassis, double width) {
    std::vector<std::string> lines;
    if (!chassis.reported) {
        lines.push_back(Tr("not reported"));
        return lines;
    }
    for (const ShownPart& shown : EnclosureParts(chassis)) {
        if (shown.part == nullptr)
            continue;
        const std::string words = FaultWords(*shown.part);
        if (words.empty())
            continue;
        std::string line = PartName(shown) + ":";
        size_t start = 0;
        while (start < words.size()) {
            size_t end = words.find(' ', start);
            if (end == std::string::npos)
                end = words.size();
            const std::string word = words.substr(start, end - start);
            if (TextWidth(line + " " + word, kFontSize) > width && line.size() > 2) {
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

// The sizes one drawing's boxes are drawn at, the same for every enclosure of the rack.
struct Layout {
    bool narrow;
    int width;
    int boxesWidth;  // from kMargin
    int faultX, faultWidth;
    int bayColumns;  // at most, for the boxes of the controller, switches, blades, supplies
    int componentColumns, componentWidth;
    std::string prefix;                      // of the element ids of one enclosure's drawing
    std::set<std::pair<int, int>> boxSizes;  // one clipPath each
};

Layout RackLayout(const IdentifiedRack& rack, bool narrow) {
    Layout layout{};
    layout.narrow = narrow;
    layout.width = narrow ? kNarrowWidth : kWideWidth;
    const int inner = layout.width - 2 * kMargin;
    if (narrow) {
        layout.boxesWidth = inner;
        layout.faultX = kMargin;
        layout.faultWidth = inner;
    } else {
        double faultWidth = 0;
        for (const IdentifiedChassis& chassis : rack.chassis)
            for (const std::string& line : FaultLines(chassis, kMaxFaultWidth))
                faultWidth = std::max(faultWidth, TextWidth(line, kFontSize));
        layout.faultWidth = std::min(kMaxFaultWidth, static_cast<int>(faultWidth) + 1);
        layout.faultX = layout.width - kMargin - layout.faultWidth;
        layout.boxesWidth = inner - (faultWidth > 0 ? layout.faultWidth + kColumnGap : 0);
    }
    layout.bayColumns = std::max(1, (layout.boxesWidth + kGap) / (kMinBoxWidth + kGap));
    layout.componentColumns = std::max(1, (layout.boxesWidth + kGap) / (kMinComponentWidth + kGap));
    layout.componentWidth =
        (layout.boxesWidth - (layout.componentColumns - 1) * kGap) / layout.componentColumns;
    return layout;
}

std::string ClipId(const Layout& layout, int width, int height) {
    return layout.prefix + "clip-" + std::to_string(width) + "x" + std::to_string(height);
}

void DrawPart(const IdentifiedChassis& chassis, const ShownPart& shown, int x, int y, int width,
              Layout& layout, std::string& out) {
    const char* state = StateName(shown.state);
    const std::string title = Title(chassis, shown);
    // A link to the part's row in the tables: the details without the script.
    out += "<a" + Attribute("href", "#" + PartAnchor(chassis.index, shown.id));
    out += Attribute("aria-label", title);
    out += "><g class=\"part ";
    out += state;
    out += "\"";
    out += Attribute("data-chassis", std::to_string(chassis.index));
    out += Attribute("data-part", shown.id);
    out += Attribute("data-kind", PartKindName(shown.kind));
    out += Attribute("data-state", state);
    out += "><title>" + HtmlText(title) + "</title>";
    out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(kBoxHeight) + "\" rx=\"3\"";
    // The fault pattern is the drawing's own (ids are unique in the page); an attribute,
    // since the page's policy allows no style but its own.
    if (shown.state == PartState::kFault)
        out += " fill=\"url(#" + layout.prefix + "hatch)\"";
    out += "/>";
    // The labels are cut to the box by their estimated width, and clipped to it as well in
    // case the reader's font is wider still; the title and the tables hold the full text.
    layout.boxSizes.insert({width, kBoxHeight});
    out += "<g transform=\"translate(" + std::to_string(x) + " " + std::to_string(y) +
           ")\" clip-path=\"url(#" + ClipId(layout, width, kBoxHeight) + ")\">";
    const double room = width - 2 * kTextInset;
    out += Text(kTextInset, 15, "label", Isolated(FitText(PartName(shown), room, kFontSize)));
    out += Text(kTextInset, 31, "readings",
                Isolated(FitText(PartReadings(shown), room, kReadingsFontSize)));
    const std::string mark = shown.state == PartState::kFault ? "\xE2\x9A\xA0 " : "";
    out += Text(kTextInset, kBoxHeight - 8, "state-text",
                FitText(mark + StateLabel(shown.state), room, kFontSize));
    out += "</g></g></a>";
}

// "Chassis 1 · Blade Enclosure B · KB7-2210-A · k-Frame Enclosure": the enclosure as an
// RMA form names it, the rack's texts isolated and the name cut to leave room for the rest.
std::string EnclosureTitle(const IdentifiedChassis& chassis, double width) {
    std::string title = Tr("Chassis") + " " + std::to_string(chassis.index);
    if (!chassis.reported)
        return title + " \xC2\xB7 " + Tr("not reported");
    std::string rest;
    const std::string serial = ChassisSerial(chassis);
    if (!serial.empty())
        rest += " \xC2\xB7 " + Isolated(serial);
    rest += " \xC2\xB7 " + Isolated(chassis.Get("chassisType"));
    const std::string name = chassis.Get("chassisName");
    if (!name.empty()) {
        const double room = width - TextWidth(title + " \xC2\xB7 " + rest, kFontSize * 1.2);
        title += " \xC2\xB7 " + Isolated(FitText(name, std::max(room, width / 3), kFontSize * 1.2));
    }
    return FitText(title + rest, width, kFontSize * 1.2);
}

std::string EnclosureDrawing(const IdentifiedChassis& chassis, Layout layout) {
    layout.prefix = "c" + std::to_string(chassis.index) + (layout.narrow ? "n-" : "w-");
    layout.boxSizes.clear();
    const std::vector<ShownPart> parts = EnclosureParts(chassis);
    std::vector<const ShownPart*> bays, components;
    for (const ShownPart& shown : parts)
        (shown.kind == PartKind::kEnclosureComponent ? components : bays).push_back(&shown);
    // The boxes fill one row, or as many rows as they need at kMinBoxWidth.
    const int bayCount = static_cast<int>(bays.size());
    const int bayColumns = std::max(1, std::min(bayCount, layout.bayColumns));
    const int bayWidth =
        std::min(kMaxBoxWidth, (layout.boxesWidth - (bayColumns - 1) * kGap) / bayColumns);
    const int bayRows = (bayCount + bayColumns - 1) / bayColumns;
    const int componentRows = (static_cast<int>(components.size()) + layout.componentColumns - 1) /
                              layout.componentColumns;
    const std::vector<std::string> faults =
        FaultLines(chassis, std::min(layout.faultWidth, kMaxFaultWidth * 2));
    const int boxesHeight = bayRows * (kBoxHeight + kGap) + componentRows * (kBoxHeight + kGap);
    const int faultsHeight = static_cast<int>(faults.size()) * kFaultLineHeight;
    const int faultsTop = kTitleHeight + (layout.narrow ? boxesHeight + 4 : 0);
    int height = std::max(kTitleHeight + boxesHeight, faultsTop + faultsHeight) + kMargin;
    height = std::max(height, kTitleHeight + kBoxHeight);

    std::string body;
    const PartState state = EnclosureState(chassis);
    body += "<g class=\"enclosure ";
    body += StateName(state);
    body += "\"";
    body += Attribute("data-chassis", std::to_string(chassis.index));
    body += Attribute("data-kind", chassis.reported ? chassis.Kind() : "");
    body += Attribute("data-state", StateName(state));
    body += ">";
    body += "<rect class=\"frame\" x=\"0.5\" y=\"0.5\" width=\"" +
            std::to_string(layout.width - 1) + "\" height=\"" + std::to_string(height - 1) + "\"/>";
    body += Text(kMargin, 17, "title", EnclosureTitle(chassis, layout.width - 2 * kMargin));
    for (int i = 0; i < bayCount; ++i)
        DrawPart(chassis, *bays[i], kMargin + i % bayColumns * (bayWidth + kGap),
                 kTitleHeight + i / bayColumns * (kBoxHeight + kGap), bayWidth, layout, body);
    const int componentsTop = kTitleHeight + bayRows * (kBoxHeight + kGap);
    for (size_t i = 0; i < components.size(); ++i) {
        const int column = static_cast<int>(i) % layout.componentColumns;
        const int row = static_cast<int>(i) / layout.componentColumns;
        DrawPart(chassis, *components[i], kMargin + column * (layout.componentWidth + kGap),
                 componentsTop + row * (kBoxHeight + kGap), layout.componentWidth, layout, body);
    }
    int line = faultsTop + 10;
    for (const std::string& fault : faults) {
        body += "<g clip-path=\"url(#" + layout.prefix + "clip-faults)\">" +
                Text(layout.faultX, line, "fault-text",
                     Isolated(FitText(fault, layout.faultWidth, kFontSize))) +
                "</g>";
        line += kFaultLineHeight;
    }
    body += "</g>";

    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"rack ";
    out += layout.narrow ? "narrow" : "wide";
    out += "\" viewBox=\"0 0 " + std::to_string(layout.width) + " " + std::to_string(height) +
           "\" role=\"img\"" +
           Attribute("aria-label", Tr("Chassis") + " " + std::to_string(chassis.index)) + ">";
    // Faults are hatched as well as coloured, so they show in grey print too.
    out += "<defs><pattern id=\"" + layout.prefix +
           "hatch\" class=\"hatch\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" "
           "patternTransform=\"rotate(45)\"><rect width=\"8\" height=\"8\" "
           "class=\"hatch-ground\"/><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" "
           "class=\"hatch-line\"/></pattern>";
    // The inside of a box (in the box's own coordinates) and the fault lines.
    for (const auto& [boxWidth, boxHeight] : layout.boxSizes)
        out += "<clipPath id=\"" + ClipId(layout, boxWidth, boxHeight) +
               "\"><rect x=\"1.5\" y=\"1.5\" width=\"" + std::to_string(boxWidth - 3) +
               "\" height=\"" + std::to_string(boxHeight - 3) + "\"/></clipPath>";
    out += "<clipPath id=\"" + layout.prefix + "clip-faults\"><rect x=\"" +
           std::to_string(layout.faultX) + "\" y=\"0\" width=\"" +
           std::to_string(layout.faultWidth) + "\" height=\"" + std::to_string(height) +
           "\"/></clipPath></defs>";
    out += body;
    out += "</svg>";
    return out;
}

}  // namespace

std::string RackDrawing(const IdentifiedRack& rack) {
    const Layout wide = RackLayout(rack, false), narrow = RackLayout(rack, true);
    std::string out;
    for (const IdentifiedChassis& chassis : rack.chassis)
        out += "<figure class=\"enclosure-drawing\"" +
               Attribute("data-chassis", std::to_string(chassis.index)) + ">" +
               EnclosureDrawing(chassis, wide) + EnclosureDrawing(chassis, narrow) + "</figure>";
    return out;
}
