// What the host decides: flags, unprobed-device records and the data repository provider.
#include <map>
#include <mutex>

#include "platform/host_settings.h"
#include "vex/platform.h"

namespace {

// The mutex guards all the other fields. The functions below hold it only while they copy a value
// in or out, and none calls another while holding it.
struct Settings {
    std::mutex mutex;
    bool factory = false;
    bool diagsCD = false;
    std::map<std::string, std::string> unprobed;
    DataRepositoryProvider provider = nullptr;
};

// Built on first use, with initialisation that C++ makes thread-safe, so it also works when called
// from another file's static initialiser.
Settings& TheSettings() {
    static Settings settings;
    return settings;
}

}  // namespace

bool dvmIsFactory() {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.factory;
}

bool dvmIsDiagsCD() {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.diagsCD;
}

void dvmSetFactory(bool on) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.factory = on;
}

void dvmSetDiagsCD(bool on) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.diagsCD = on;
}

// Returns a copy, so the caller's text is unaffected by later changes. An unknown name gives an
// empty string.
std::string dvmGetUnprobedDeviceInfo(const std::string& name) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.unprobed.find(name);
    return it == s.unprobed.end() ? std::string() : it->second;
}

// Empty text removes the record instead of storing it, which matches the getter's answer for an
// unknown name.
void dvmSetUnprobedDeviceInfo(const std::string& name, const std::string& xml) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (xml.empty())
        s.unprobed.erase(name);
    else
        s.unprobed[name] = xml;
}

void dvmClearHostSettings() {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.factory = false;
    s.diagsCD = false;
    s.unprobed.clear();
    s.provider = nullptr;
}

// Replaces the whole record map; old records are not merged in. One lock covers the three
// assignments, so no getter runs between them. The provider is left alone, unlike in
// dvmClearHostSettings.
void ReplaceHostSettings(bool factory, bool diagsCD,
                         std::map<std::string, std::string> unprobedRecords) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.factory = factory;
    s.diagsCD = diagsCD;
    s.unprobed = std::move(unprobedRecords);
}

void setDataRepositoryProvider(DataRepositoryProvider provider) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.provider = provider;
}

// The lock is released before the caller uses the provider, so a provider that reads these
// settings does not deadlock. The result is null until one is set.
DataRepositoryProvider getDataRepositoryProvider() {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.provider;
}
