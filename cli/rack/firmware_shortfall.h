// Why the firmware validation test failed, in words. The component answers a revision
// below the minimum with no message of its own ("Missing Error Description", as its rules
// say), so vexhost run and the report say it from the chassis' firmware in the
// identification and the minimum the test was given.
#pragma once

#include <string>

#include "vex/xml_object.h"

inline constexpr const char kFirmwareTest[] = "firmwareValidationTest";

// "chassis controller firmware 2.08 is below the minimum 2.10", or the rule that failed
// it when the numbers alone do not say (major and minor are compared each on its own; a
// minimum without a minor part passes only minor ff). chassisFirmware is as the
// identification shows it ("2.08"), minimum as the test reads it. "" when the two do not
// explain a failure: the test then failed for another reason, which it names itself.
std::string FirmwareShortfall(const std::string& chassisFirmware, const std::string& minimum);

// True for a result of the firmware test that failed with no reason of its own (no error,
// or only "Missing Error Description"): the one a shortfall explains.
bool FirmwareFailedWithoutReason(const XmlObject& result);

// The test's minimum as the run gave it: the chassisCntlrFWRev value of the command (given,
// null when it has none), else the parameter's default in the test's catalogue entry.
std::string FirmwareMinimum(const XmlObject& test, const std::string* given);
