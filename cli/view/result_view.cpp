/*
 * Turns a component's answer into terminal output and an exit status. ReadResult passes the answer
 * through PrintRawOrError first and parses it into the caller's result only on kGoOn; with any
 * other status the output is already done.
 */
#include "view/result_view.h"

#include "shell/exit_status.h"
#include "shell/notice.h"
#include "shell/translation.h"
#include "vex/xmldef.h"
#include "view/json_output.h"

void PrintError(const XmlObject& error, FILE* out, const char* indent) {
    const std::string message = error.GetAttributeValue(xmldef::errorCode, "");
    const std::string detail = error.GetContent();
    const std::string key = error.GetAttributeValue(xmldef::key, "");
    // An empty detail or key drops its separator too: without detail, key K gives "error: MESSAGE
    // [K]". The temporary holding key + "]" lives until this statement ends, so its c_str() stays
    // valid for fprintf.
    std::fprintf(out, "%s%s: %s%s%s%s%s\n", indent, error.GetTag().c_str(), message.c_str(),
                 detail.empty() ? "" : ": ", detail.c_str(), key.empty() ? "" : "  [",
                 key.empty() ? "" : (key + "]").c_str());
}

int PrintRawOrError(const Options& options, const std::string& answer, const char* command) {
    XmlObject element;
    // An unparsable answer is not treated as an error document: it yields kGoOn, and ReadResult
    // then reports it.
    const bool parsed = ParseAnswer(answer, element);
    if (options.xml) {
        std::printf("%s\n", answer.c_str());
        return parsed && IsErrorDocument(element) ? kExitErrorDocument : kGoOn;
    }
    if (parsed && IsErrorDocument(element)) {
        if (options.format == OutputFormat::kJson) {
            Json document = JsonDocument(command);
            document["error"] = ErrorJson(element);
            PrintJson(document);
        } else {
            PrintError(element, stdout);
        }
        return kExitErrorDocument;
    }
    return kGoOn;
}

int ReadResult(const Options& options, const std::string& answer, const char* command,
               XmlObject& result) {
    const int status = PrintRawOrError(options, answer, command);
    if (status != kGoOn)
        return status;
    // Parsed again because PrintRawOrError keeps its element to itself.
    if (!ParseAnswer(answer, result)) {
        Error(Tr("unreadable answer: %s\n").c_str(), answer.c_str());
        return kExitNotPassed;
    }
    return kGoOn;
}

std::string OrDash(const std::string& text) {
    return text.empty() ? "-" : text;
}
