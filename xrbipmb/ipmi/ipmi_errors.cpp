#include "ipmi_errors.h"

#include <OpenIPMI/ipmi_err.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace xrbipmb {
namespace ipmi {

namespace {

const char* RmcpPlusStatus(unsigned status) {
    switch (status) {
        case 0x01:
            return "the BMC has no resources for another session";
        case 0x02:
            return "the BMC does not know the session";
        case 0x04:
            return "the BMC refused the authentication algorithm of the cipher suite";
        case 0x05:
            return "the BMC refused the integrity algorithm of the cipher suite";
        case 0x08:
            return "the session is no longer active";
        case 0x09:
        case 0x0a:
            return "the user may not have the privilege level asked for";
        case 0x0b:
            return "the BMC has no resources for a session at that privilege level";
        case 0x0c:
        case 0x0d:
            return "the BMC does not know the user name";
        case 0x0f:
            return "the integrity check failed (wrong password?)";
        case 0x10:
            return "the BMC refused the confidentiality algorithm of the cipher suite";
        case 0x11:
            return "the BMC offers no matching cipher suite";
        default:
            return "the BMC refused the session";
    }
}

std::string Describe(int error, const char* unanswered) {
    char text[160];
    if (IPMI_IS_RMCPP_ERR(error)) {
        std::snprintf(text, sizeof(text), "%s (RMCP+ status 0x%02x)",
                      RmcpPlusStatus(IPMI_GET_RMCPP_ERR(error)), IPMI_GET_RMCPP_ERR(error));
        return text;
    }
    if (IPMI_IS_IPMI_ERR(error))
        return DescribeCompletion(static_cast<uint8_t>(IPMI_GET_IPMI_ERR(error)), false);
    const int os = IPMI_GET_OS_ERR(error);
    switch (os) {
        case EINVAL:
        case EPERM:
        case EACCES:
            return "the BMC refused the password or the privilege level";
        case ENOENT:
        case ETIMEDOUT:
        case EHOSTUNREACH:
        case ECONNREFUSED:
            return unanswered;
        default:
            std::snprintf(text, sizeof(text), "%s", std::strerror(os));
            return text;
    }
}

}  // namespace

std::string DescribeOpenFailure(int error) {
    // OpenIPMI logs "RMCP+ not supported" here too; the real cause is the silence.
    return Describe(error,
                    "no answer from the BMC (nothing listens at that address and port, or it is "
                    "switched off)");
}

std::string DescribeSendFailure(int error) {
    return Describe(error, "no answer from the BMC");
}

std::string DescribeCompletion(uint8_t code, bool bridged) {
    const char* meaning = "an error";
    switch (code) {
        case 0xC0:
            meaning = "the controller is busy";
            break;
        case 0xC1:
            meaning = "the controller does not know the command";
            break;
        case 0xC3:
            meaning = bridged ? "no answer (timeout) from the BMC or the satellite controller"
                              : "no answer (timeout) from the BMC";
            break;
        case 0xC7:
        case 0xC8:
            meaning = "the request is too long for the controller";
            break;
        case 0xC9:
            meaning = "a parameter is out of range";
            break;
        case 0xCA:
            meaning = "the controller cannot return that many bytes";
            break;
        case 0xCB:
            meaning = "the sensor, record or FRU device is not present";
            break;
        case 0xCC:
            meaning = "the controller refused the request's data";
            break;
        case 0xD4:
            meaning = "the session's privilege level is too low";
            break;
        case 0xD5:
            meaning = "the controller cannot do that in its present state";
            break;
        case 0x81:
        case 0x82:
        case 0x83:
            if (bridged) {
                meaning = "the satellite controller does not answer on IPMB (absent?)";
                break;
            }
            meaning = "a command-specific error";
            break;
        default:
            break;
    }
    char text[128];
    std::snprintf(text, sizeof(text), "%s (completion code 0x%02X)", meaning, code);
    return text;
}

}  // namespace ipmi
}  // namespace xrbipmb
