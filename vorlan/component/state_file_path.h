// What a state file path may name when the component is restored from it. Saving follows
// the rules of base/file_replace.h (component_state.cpp).
#pragma once

#include <string>

// What a restore may read.
enum class RestoreSource {
    Missing,  // nothing of that name: a fresh component, not an error
    Regular,  // a regular file that can be opened for reading
    Refused,  // something else (why says what); never opened, so a FIFO cannot block
};
RestoreSource CheckRestoreSource(const std::string& path, std::string& why);
