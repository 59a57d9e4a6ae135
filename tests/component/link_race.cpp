#include "link_race.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::mutex mutex;
std::atomic<bool> armed{false};
bool fired = false;
std::string watchedFolder, watchedPrefix, victimPath;

void AfterLook(const char* path) {
    if (!armed.load() || path == nullptr)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string name = path;
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!armed.load() || folder != watchedFolder || base.rfind(watchedPrefix, 0) != 0)
        return;
    armed = false;
    std::rename(path, (name + ".moved").c_str());
    fired = symlink(victimPath.c_str(), path) == 0;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int lstat(const char* path, struct stat* status) {
    static const auto real = Next<int (*)(const char*, struct stat*)>("lstat");
    const int result = real(path, status);
    const int error = errno;
    AfterLook(path);
    errno = error;
    return result;
}

namespace link_race {

void Arm(const std::string& folder, const std::string& prefix, const std::string& victim) {
    std::lock_guard<std::mutex> lock(mutex);
    watchedFolder = folder;
    watchedPrefix = prefix;
    victimPath = victim;
    fired = false;
    armed = true;
}

void Disarm() {
    armed = false;
}

bool Fired() {
    std::lock_guard<std::mutex> lock(mutex);
    return fired;
}

}  // namespace link_race
