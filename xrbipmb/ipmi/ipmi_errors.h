// OpenIPMI's failures translated in one place into what a technician can act on. Its
// errors are uneven: an errno (EINVAL for a refused password, ENOENT when nothing
// answers), an RMCP+ status (0x0200000d: unknown user), or a completion code (0xC3 when
// a BMC stops answering, 0x83 when a bridged request finds no satellite).
#pragma once

#include <cstdint>
#include <string>

namespace xrbipmb {
namespace ipmi {

// Why a session could not be opened.
std::string DescribeOpenFailure(int error);
// Why a request could not be sent (an OpenIPMI error, not a completion code).
std::string DescribeSendFailure(int error);
// A completion code other than 0, with its meaning; `bridged` for a request carried
// over IPMB to a satellite controller.
std::string DescribeCompletion(uint8_t code, bool bridged);

constexpr uint8_t kCompletionTimeout = 0xC3;
constexpr uint8_t kCompletionRequestTooLong = 0xC8;
constexpr uint8_t kCompletionCannotReturnCount = 0xCA;

}  // namespace ipmi
}  // namespace xrbipmb
