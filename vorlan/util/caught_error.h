// The one reading of a caught exception. Every place that turns a failure into an answer
// (a test run, a diagnosis, the C boundary, the state file) catches everything with
// `catch (...)` and asks this what it caught, so the kinds the rules tell apart are told
// apart in one place.
#pragma once

#include <string>

#include "vex/errors.h"

namespace caught {

enum class Kind {
    FrontendError,  // a FrontendError: about what the host or the operator supplied
    Error,          // any other VexError
    Warning,        // a VexWarning that is not a VexError
    Foreign,        // a thrown C string or std::string, or a std::exception: it has a reason
    Unknown,        // anything else
};

struct Failure {
    Kind kind;
    // The host's error object as thrown, null for Foreign and Unknown. Points into the
    // exception being handled, so it is valid only inside the catch handler.
    VexWarning* hostError;
    // The host error's what(), the thrown text, the exception's message; empty for Unknown.
    std::string reason;

    // The error when it is a VexError (FrontendError or Error), else null.
    VexError* Error() const;
    // The reason, or `unknown` when nothing was said about the failure.
    std::string ReasonOr(const char* unknown) const;
};

// What the catch handler that calls it is handling. Call only inside a catch handler.
Failure Current();

}  // namespace caught
