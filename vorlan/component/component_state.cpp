#include "component/component_state.h"

#include <cstdio>

#include "component/test_component.h"
#include "persist/stream_ops.h"
#include "vex/errors.h"
#include "vex/trace.h"

namespace {

void ReportUnreadable(const std::string& path, const std::string& why) {
    dbgprintf("State file %s unreadable (%s)\n", path.c_str(), why.c_str());
    std::fprintf(stderr, "vorlan: state file %s unreadable (%s); starting fresh\n", path.c_str(),
                 why.c_str());
}

}  // namespace

TestComponent* RestoreComponent(const std::string& path) {
    try {
        iptstream in(path);
        if (!in.good()) {
            ReportUnreadable(path, in.error());
            return nullptr;
        }
        TestComponent* component = ReadTypedReference<TestComponent>(in, ReferenceKind::Owned);
        in.close();
        if (component == nullptr)
            ReportUnreadable(path, "no component stored");
        return component;
    } catch (const VexWarning& error) {
        ReportUnreadable(path, error.what());
    } catch (const std::exception& error) {
        ReportUnreadable(path, error.what());
    }
    return nullptr;
}

void SaveComponent(const TestComponent& component, const std::string& path) {
    try {
        optstream out(path);
        out.WriteReference(&component);
        if (!out.close())
            dbgprintf("State file %s not written\n", path.c_str());
    } catch (const VexWarning& error) {
        dbgprintf("State file %s not written (%s)\n", path.c_str(), error.what().c_str());
    } catch (const std::exception& error) {
        dbgprintf("State file %s not written (%s)\n", path.c_str(), error.what());
    }
}
