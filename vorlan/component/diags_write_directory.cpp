// The folder diagnostics write their files to, from KQDIAGSWRITEDIR.
#include <unistd.h>

#include <mutex>

#include "component/test_component.h"
#include "util/environment.h"

std::string TestComponent::diagsWriteDirectory;

std::string TestComponent::GetDiagsWriteDirectory() {
    // Several threads may ask at once (a test and a prompt thread); the cache is filled once.
    static std::mutex cacheMutex;
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (!diagsWriteDirectory.empty())
        return diagsWriteDirectory;

    const char* fromEnvironment = TrustedEnvironmentValue("KQDIAGSWRITEDIR");
    if (fromEnvironment != nullptr) {
        diagsWriteDirectory = fromEnvironment;
        if (diagsWriteDirectory.back() == '/')
            diagsWriteDirectory.pop_back();
        if (access(diagsWriteDirectory.c_str(), R_OK) != 0)
            diagsWriteDirectory.clear();
    }
    if (diagsWriteDirectory.empty())
        diagsWriteDirectory = ".";
    return diagsWriteDirectory;
}
