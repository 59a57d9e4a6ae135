#include "util/caught_error.h"

#include <exception>

namespace caught {

VexError* Failure::Error() const {
    return kind == Kind::FrontendError || kind == Kind::Error ? static_cast<VexError*>(hostError)
                                                              : nullptr;
}

std::string Failure::ReasonOr(const char* unknown) const {
    return kind == Kind::Unknown ? std::string(unknown) : reason;
}

Failure Current() {
    // Rethrowing the exception in flight is the one portable way to ask its type.
    try {
        throw;
    } catch (FrontendError& error) {
        return {Kind::FrontendError, &error, error.what()};
    } catch (VexError& error) {
        return {Kind::Error, &error, error.what()};
    } catch (VexWarning& warning) {
        return {Kind::Warning, &warning, warning.what()};
    } catch (const char* text) {
        return {Kind::Foreign, nullptr, text != nullptr ? text : ""};
    } catch (const std::string& text) {
        return {Kind::Foreign, nullptr, text};
    } catch (const std::exception& error) {
        return {Kind::Foreign, nullptr, error.what()};
    } catch (...) {
        return {Kind::Unknown, nullptr, ""};
    }
}

}  // namespace caught
