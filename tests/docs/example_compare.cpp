/*
 * Walks an example element and a live element in step and describes the first difference found. An
 * empty string means a match throughout, so callers pass the first non-empty result up unchanged.
 * Elements compares name, attributes and text, then Children lines up the child elements and comes
 * back to Elements through RunAt. The printing functions below turn an element back into indented
 * XML, for Print and for naming a left-out child in a message.
 */
#include "example_compare.h"

#include <sstream>

namespace docexamples {
namespace {

class Comparer {
  public:
    Comparer(const std::vector<Mask>& masks, const LineOf& lineOf) : masks(masks), lineOf(lineOf) {}

    std::string Elements(const pugi::xml_node& example, const pugi::xml_node& live,
                         const std::string& parentPath) const {
        // The path is built from live names and grows with each level, for example
        // /a/b[@name='x']/c.
        const std::string path = parentPath + "/" + Step(live);
        if (std::string(example.name()) != live.name())
            return At(example, path) + ": the example has <" + example.name() + ">, live <" +
                   live.name() + ">";
        if (std::string difference = Attributes(example, live); !difference.empty())
            return At(example, path) + ": " + difference;
        // Masks run on both sides, so two volatile values become the same replacement before they
        // are compared. The empty attribute name lets only the masks meant for every value apply
        // to text.
        const std::string exampleText = Masked("", Text(example));
        const std::string liveText = Masked("", Text(live));
        if (exampleText != liveText)
            return At(example, path) + ": text \"" + exampleText + "\" in the example, \"" +
                   liveText + "\" live";
        return Children(example, live, path);
    }

  private:
    // References, not copies: the masks and the function must outlive the Comparer, as they do in
    // Difference, which uses it within one expression.
    const std::vector<Mask>& masks;
    const LineOf& lineOf;

    static std::string Step(const pugi::xml_node& element) {
        const pugi::xml_attribute name = element.attribute("name");
        if (name)
            return std::string(element.name()) + "[@name='" + name.value() + "']";
        return element.name();
    }

    std::string At(const pugi::xml_node& exampleNode, const std::string& path) const {
        const int line = lineOf ? lineOf(exampleNode) : 0;
        return (line > 0 ? "line " + std::to_string(line) + ", " : std::string()) + path;
    }

    std::string Masked(const std::string& attribute, std::string value) const {
        // Masks apply in list order, each to the result of the one before.
        for (const Mask& mask : masks)
            if (mask.attribute.empty() || mask.attribute == attribute)
                value = std::regex_replace(value, mask.pattern, mask.replacement);
        return value;
    }

    // Joins the element's own text nodes only; text inside child elements is compared when the
    // recursion reaches them.
    static std::string Text(const pugi::xml_node& element) {
        std::string text;
        for (const pugi::xml_node& child : element.children())
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                text += child.value();
        return text;
    }

    std::string Attributes(const pugi::xml_node& example, const pugi::xml_node& live) const {
        pugi::xml_attribute e = example.first_attribute();
        pugi::xml_attribute l = live.first_attribute();
        // Attributes are compared pair by pair, so their order counts: x then y in the example
        // against y then x live fails at the first pair.
        for (; e && l; e = e.next_attribute(), l = l.next_attribute()) {
            if (std::string(e.name()) != l.name())
                return std::string("attribute ") + e.name() + " in the example where live has " +
                       l.name() + "=\"" + l.value() + "\"";
            const std::string exampleValue = Masked(e.name(), e.value());
            const std::string liveValue = Masked(l.name(), l.value());
            // The comparison uses the masked values, but the message shows the raw ones as they
            // stand in the documents.
            if (exampleValue != liveValue)
                return std::string(e.name()) + "=\"" + e.value() + "\" in the example, \"" +
                       l.value() + "\" live";
        }
        // The loop ends when either side runs out, so at most one of the two is still set here.
        if (e)
            return std::string("attribute ") + e.name() + " is not in the live element";
        if (l)
            return std::string("the example lacks ") + l.name() + "=\"" + l.value() + "\"";
        return "";
    }

    // The example's children are runs of elements between elisions (comments). Each run
    // must stand in the live children in order; a run not preceded by an elision starts
    // where the previous one ended, and a run not followed by one ends at the last child.
    std::string Children(const pugi::xml_node& example, const pugi::xml_node& live,
                         const std::string& path) const {
        std::vector<pugi::xml_node> liveChildren;
        for (const pugi::xml_node& child : live.children())
            if (child.type() == pugi::node_element)
                liveChildren.push_back(child);
        struct Run {
            std::vector<pugi::xml_node> elements;
            bool elidedBefore = false;
        };
        std::vector<Run> runs;
        bool elided = false;  // an elision since the last element
        for (const pugi::xml_node& child : example.children()) {
            if (child.type() == pugi::node_comment) {
                elided = true;
            } else if (child.type() == pugi::node_element) {
                // Only the first run can lack an elision before it, since later runs are opened by
                // one. Children b, comment, d give the run b without and the run d with an elision
                // before it; adjacent comments count as one.
                if (runs.empty() || elided)
                    runs.push_back({{}, elided});
                runs.back().elements.push_back(child);
                elided = false;
            }
        }
        // Also true when the example has nothing but comments: there are no runs then, and any
        // live children are accepted.
        const bool elidedAtEnd = elided;

        size_t position = 0;
        for (size_t r = 0; r < runs.size(); ++r) {
            const Run& run = runs[r];
            const bool last = r + 1 == runs.size();
            if (!run.elidedBefore) {
                if (std::string d = RunAt(run.elements, liveChildren, position, path); !d.empty())
                    return d;
            } else if (last && !elidedAtEnd) {
                // The last run must end at the last live child, so its place is counted back from
                // the end. This check keeps the subtraction from wrapping below zero and the run
                // from overlapping children already matched.
                if (liveChildren.size() < position + run.elements.size())
                    return NotFound(run.elements.front(), path);
                const size_t start = liveChildren.size() - run.elements.size();
                if (std::string d = RunAt(run.elements, liveChildren, start, path); !d.empty())
                    return d;
                position = start;
            } else {
                // Takes the first place where the whole run matches, which leaves as many children
                // as possible for later runs. For the run p1, p2 in live p1, p3, p1, p2, starts 0
                // and 1 fail and start 2 matches. The differences found on the way are discarded.
                size_t start = position;
                while (start + run.elements.size() <= liveChildren.size() &&
                       !RunAt(run.elements, liveChildren, start, path).empty())
                    ++start;
                if (start + run.elements.size() > liveChildren.size())
                    return NotFound(run.elements.front(), path);
                position = start;
            }
            position += run.elements.size();
        }
        // Without a closing elision each live child must be used up; with no runs at all, live
        // must have no child elements.
        if (!elidedAtEnd && position < liveChildren.size())
            return At(example, path) + ": live has more children, the first one left out is " +
                   Print(liveChildren[position]);
        return "";
    }

    std::string RunAt(const std::vector<pugi::xml_node>& run,
                      const std::vector<pugi::xml_node>& liveChildren, size_t start,
                      const std::string& path) const {
        for (size_t i = 0; i < run.size(); ++i) {
            // Needed for a first run without an elision, which is tried without a length check;
            // the other callers have made sure that the run fits.
            if (start + i >= liveChildren.size())
                return At(run[i], path) + ": live has no child <" + run[i].name() +
                       "> here (it ends earlier)";
            if (std::string d = Elements(run[i], liveChildren[start + i], path); !d.empty())
                return d;
        }
        return "";
    }

    std::string NotFound(const pugi::xml_node& first, const std::string& path) const {
        return At(first, path) + ": the children from <" + first.name() + Named(first) +
               "> up to the next elision are not found in this order among the live children";
    }

    static std::string Named(const pugi::xml_node& element) {
        const pugi::xml_attribute name = element.attribute("name");
        return name ? std::string(" name=\"") + name.value() + "\"" : std::string();
    }
};

// Parsers normalize raw tabs and line breaks in attribute values to spaces, so there they are
// written as character references. A carriage return is escaped in text too, because line-end
// normalization would change it.
void Escape(std::ostringstream& out, const char* text, bool attribute) {
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
            case '&':
                out << "&amp;";
                break;
            case '<':
                out << "&lt;";
                break;
            case '>':
                out << "&gt;";
                break;
            case '"':
                out << (attribute ? "&quot;" : "\"");
                break;
            case '\t':
                out << (attribute ? "&#9;" : "\t");
                break;
            case '\n':
                out << (attribute ? "&#10;" : "\n");
                break;
            case '\r':
                out << "&#13;";
                break;
            default:
                out << *p;
        }
    }
}

// CDATA comes out as ordinary escaped text, and comments and other node kinds are dropped.
void PrintInline(std::ostringstream& out, const pugi::xml_node& node) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        Escape(out, node.value(), false);
        return;
    }
    if (node.type() != pugi::node_element)
        return;
    out << '<' << node.name();
    for (const pugi::xml_attribute& a : node.attributes()) {
        out << ' ' << a.name() << "=\"";
        Escape(out, a.value(), true);
        out << '"';
    }
    if (!node.first_child()) {
        out << "/>";
        return;
    }
    out << '>';
    for (const pugi::xml_node& child : node.children())
        PrintInline(out, child);
    out << "</" << node.name() << '>';
}

bool HoldsText(const pugi::xml_node& element) {
    for (const pugi::xml_node& child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            return true;
    return false;
}

void PrintIndented(std::ostringstream& out, const pugi::xml_node& element, int depth) {
    const std::string indent(2 * depth, ' ');
    bool elements = false;
    for (const pugi::xml_node& child : element.children())
        elements = elements || child.type() == pugi::node_element;
    // An element holding text stays on one line, since indenting its children would add whitespace
    // to the content.
    if (!elements || HoldsText(element)) {
        out << indent;
        PrintInline(out, element);
        out << '\n';
        return;
    }
    std::ostringstream start;
    // A copy without children lets PrintInline write the start tag with the usual attribute
    // escaping. The document owns the copy, so it has to live until that is printed.
    pugi::xml_document shell;
    pugi::xml_node copy = shell.append_child(element.name());
    for (const pugi::xml_attribute& a : element.attributes())
        copy.append_attribute(a.name()) = a.value();
    PrintInline(start, copy);
    std::string head = start.str();
    head.replace(head.size() - 2, 2, ">");  // "<tag .../>" opened instead of closed
    out << indent << head << '\n';
    for (const pugi::xml_node& child : element.children())
        if (child.type() == pugi::node_element)
            PrintIndented(out, child, depth + 1);
    out << indent << "</" << element.name() << ">\n";
}

}  // namespace

std::string Difference(const pugi::xml_node& example, const pugi::xml_node& live,
                       const std::vector<Mask>& masks, const LineOf& lineOf) {
    // The empty parent path makes the root's path begin with a single slash.
    return Comparer(masks, lineOf).Elements(example, live, "");
}

std::string Print(const pugi::xml_node& element) {
    std::ostringstream out;
    PrintIndented(out, element, 0);
    return out.str();
}

}  // namespace docexamples
