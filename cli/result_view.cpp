/*
 * Parses the component's answers, tells error documents from results by the root tag alone, and
 * prints errors as raw XML, JSON or plain text according to the session's options. Parsing never
 * lets a VexWarning out; callers see false and an empty element instead.
 */
#include "result_view.h"

#include "command.h"
#include "json_output.h"
#include "session.h"
#include "vex/errors.h"
#include "vex/xmldef.h"

bool ParseAnswer(const std::string& text, XmlObject& element) {
    element = XmlObject();
    if (text.empty())
        return false;
    try {
        element.Parse(text);
        return true;
    } catch (const VexWarning&) {
        // A parse that threw may have filled the element in part, so it is emptied again before
        // returning false.
        element = XmlObject();
        return false;
    }
}

bool IsErrorDocument(const XmlObject& element) {
    return element.GetTag() == xmldef::error;
}

void PrintError(const XmlObject& error, FILE* out, const char* indent) {
    const std::string message = error.GetAttributeValue(xmldef::errorCode, "");
    const std::string detail = error.GetContent();
    const std::string key = error.GetAttributeValue(xmldef::key, "");
    std::fprintf(out, "%s%s: %s%s%s%s%s\n", indent, error.GetTag().c_str(), message.c_str(),
                 detail.empty() ? "" : ": ", detail.c_str(), key.empty() ? "" : "  [",
                 key.empty() ? "" : (key + "]").c_str());
}

int PrintRawOrError(Session& session, const std::string& answer, const char* command) {
    XmlObject element;
    const bool parsed = ParseAnswer(answer, element);
    // Handled before the formats below, so --xml takes precedence over JSON and prints even an
    // answer that could not be parsed.
    if (session.GetOptions().xml) {
        std::printf("%s\n", answer.c_str());
        return parsed && IsErrorDocument(element) ? kExitErrorDocument : -1;
    }
    if (parsed && IsErrorDocument(element)) {
        if (session.GetOptions().format == OutputFormat::kJson) {
            Json document = JsonDocument(command);
            document["error"] = ErrorJson(element);
            PrintJson(document);
        } else {
            PrintError(element, stdout);
        }
        return kExitErrorDocument;
    }
    return -1;
}

std::string OrDash(const std::string& text) {
    return text.empty() ? "-" : text;
}
