/*
 * Parses an answer text into an element, clearing it first and again after a failed parse so that
 * no partial content remains.
 */
#include "session/answer.h"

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
        element = XmlObject();
        return false;
    }
}

bool IsErrorDocument(const XmlObject& element) {
    return element.GetTag() == xmldef::error;
}
