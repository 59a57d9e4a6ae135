// What vexhost checks of a run's parameter values against the test's catalogue entry, so
// that a value the component would refuse is a usage error that names the parameter
// instead of a failed run that looks like a hardware fault.
#pragma once

#include <string>

#include "rack/run_checks.h"
#include "vex/xml_object.h"

// "" when every value may go to the component; otherwise the first refused value, with the
// parameter and what it allows. A number parameter's value is judged only when it is a
// plain integer (an optional sign, then decimal digits or 0x and hexadecimal digits) and
// judged as the component judges it: against min and max (no upper limit when max is not
// above min), and zero only when written "0". Any other text is an expression the component
// evaluates and goes to it unchecked. A list parameter's value must be one of its values,
// exactly (case and spaces count). The retry count takes only a decimal number in its
// range. An empty value is the default and is never refused.
std::string CheckParameterValues(const XmlObject& test, const ParameterValues& values);

// The same judgement of --retries N, for which the component allows 0 to 5.
std::string CheckRetriesOption(const std::string& value);
