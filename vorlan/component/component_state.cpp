// Restoring the component from its state file and saving it there. The component applies
// the file-system rules itself (state_file_path.h), whatever the host's streams do.
#include "component/component_state.h"

#include <cstdio>

#include "base/file_replace.h"
#include "component/state_file_path.h"
#include "component/test_component.h"
#include "persist/stream_ops.h"
#include "util/caught_error.h"
#include "vex/errors.h"
#include "vex/trace.h"

namespace {

void ReportUnreadable(const std::string& path, const std::string& why) {
    dbgprintf("State file %s unreadable (%s)\n", path.c_str(), why.c_str());
    std::fprintf(stderr, "vorlan: state file %s unreadable (%s); starting fresh\n", path.c_str(),
                 why.c_str());
}

void ReportNotSaved(const std::string& path, const std::string& why) {
    dbgprintf("State file %s not saved (%s)\n", path.c_str(), why.c_str());
    std::fprintf(stderr, "vorlan: state file %s not saved (%s)\n", path.c_str(), why.c_str());
}

// Lets the host's stream write the component to `path`; false with why when it fails.
bool WriteThroughHost(const TestComponent& component, const std::string& path, std::string& why) {
    try {
        optstream out(path);
        out.WriteReference(&component);
        if (out.close())
            return true;
        why = "writing failed";
    } catch (...) {
        why = caught::Current().ReasonOr("unknown exception");
    }
    return false;
}

}  // namespace

TestComponent* RestoreComponent(const std::string& path) {
    std::string why;
    switch (CheckRestoreSource(path, why)) {
        case RestoreSource::Missing:
            return nullptr;
        case RestoreSource::Refused:
            ReportUnreadable(path, why);
            return nullptr;
        case RestoreSource::Regular:
            break;
    }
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
    } catch (...) {
        ReportUnreadable(path, caught::Current().ReasonOr("unknown exception"));
    }
    return nullptr;
}

void SaveComponent(const TestComponent& component, const std::string& path) {
    base::ReplaceRules rules;
    rules.temporaryPrefix = ".vxst-";  // ".vxst-<pid>-XXXXXX": short whatever the folder
    rules.inPlaceWhenFolderRefuses = true;
    std::string why;
    const base::Replaced done = base::ReplaceFileByName(
        path, rules,
        [&component](const std::string& file, std::string& problem) {
            return WriteThroughHost(component, file, problem);
        },
        why);
    if (done == base::Replaced::kNo)
        ReportNotSaved(path, why);
    else if (done == base::Replaced::kInPlace)
        // The file itself was rewritten: its owner and mode are kept, but not the old state
        // should the writer die half-way.
        dbgprintf("State file %s written in place (%s)\n", path.c_str(), why.c_str());
}
