/*
 * Builds the paths tests use, reads and writes whole files, and prepares process state for
 * permission and stale-pid tests. Temporary names start from one folder lookup, and a TempDir
 * keeps the folder it makes until its destructor removes it.
 */
#include "support/files.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace support {

namespace {
std::string TempFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}
}  // namespace

std::string BuildPath(const std::string& relative) {
    return std::string(VORLAN_BUILD_DIR) + "/" + relative;
}

std::string SourcePath(const std::string& relative) {
    return std::string(VORLAN_SOURCE_DIR) + "/" + relative;
}

std::string TempPath(const std::string& name) {
    return TempFolder() + "/vorlan-test-" + std::to_string(getpid()) + "-" + name;
}

TempDir::TempDir() {
    std::string pattern = TempFolder() + "/vorlan-test-XXXXXX";
    // mkdtemp replaces the six X's inside the string itself, so the pattern must be a writable
    // buffer.
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr)
        ADD_FAILURE() << "cannot make a folder like " << pattern;
    path = made != nullptr ? made : TempFolder();
}

TempDir::~TempDir() {
    if (path == TempFolder())
        return;  // never made: nothing of ours to remove
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
    const std::string file = path + "/" + name;
    WriteText(file, text);
    return file;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void DropCapabilities() {
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 splits the capability bits over two 32-bit entries, so both must be cleared.
    __user_cap_data_struct data[2] = {};
    // Reading first keeps the permitted and inheritable sets as they are when the block is written
    // back.
    syscall(SYS_capget, &header, data);
    data[0].effective = data[1].effective = 0;
    syscall(SYS_capset, &header, data);
}

pid_t PidOfAnEndedProcess() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    // Until it is reaped, the ended child is a zombie that still holds its pid.
    if (child > 0)
        waitpid(child, nullptr, 0);
    return child;
}

}  // namespace support
