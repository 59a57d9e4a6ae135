// Reading the component's answers: the one place that turns an answer text into an element.
#pragma once

#include <string>

#include "vex/xml_object.h"

// The answer as an element; false (element left empty) when it is empty or not XML.
bool ParseAnswer(const std::string& text, XmlObject& element);

bool IsErrorDocument(const XmlObject& element);
