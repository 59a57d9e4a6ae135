// The host's error objects. Thrown by value, caught by reference.
//
// GetXml() gives one element:
//   <error errorCode="MESSAGE" key="A.B" severity="error">DETAIL</error>
// tag "warning" and severity "warning" for a VexWarning that is not a VexError. errorCode
// is the message as the thrower gave it, which for an operator text is already translated
// (so it is in the chosen language and hosts must not key on it), key the cross-reference
// "A.B" (empty when none was set), and the text content is the detail, an untranslated
// technical text. docs/protocol.md documents it for hosts.
#pragma once

#include <string>

#include "vex/export.h"

class VEX_EXPORT VexWarning {
  public:
    VexWarning(const std::string& message, const std::string& detail);
    VexWarning(const VexWarning&) = default;
    VexWarning& operator=(const VexWarning&) = default;
    virtual ~VexWarning();

    // Records which class and operation (or "frontEnd", "frontEnd") the error belongs to.
    VexWarning& CrossReference(const std::string& a, const std::string& b);

    const std::string& GetMessage() const { return message_; }
    const std::string& GetDetail() const { return detail_; }
    const std::string& GetReferenceA() const { return refA_; }
    const std::string& GetReferenceB() const { return refB_; }
    std::string GetKey() const;

    virtual bool IsError() const { return false; }
    std::string GetXml() const;
    // message + ": " + detail (or the message alone), for trace lines and std::exception-style use.
    std::string what() const;

  private:
    std::string message_;
    std::string detail_;
    std::string refA_;
    std::string refB_;
};

class VEX_EXPORT VexError : public VexWarning {
  public:
    VexError(const std::string& message, const std::string& detail);
    VexError(const VexError&) = default;
    VexError& operator=(const VexError&) = default;
    ~VexError() override;
    bool IsError() const override { return true; }
};

// An error about what the host or the operator supplied.
class VEX_EXPORT FrontendError : public VexError {
  public:
    FrontendError(const std::string& message, const std::string& detail);
    FrontendError(const FrontendError&) = default;
    FrontendError& operator=(const FrontendError&) = default;
    ~FrontendError() override;
};
