// The exported C interface: the one live component, the result stacks handed to the host,
// and the boundary where every error becomes an answer (nothing is thrown to the host).
#include "component/entry_points.h"

#include <cstdio>

#include "component/component_state.h"
#include "component/handed_results.h"
#include "component/lifetime_gate.h"
#include "component/test_component.h"
#include "util/caught_error.h"
#include "util/xml_text.h"
#include "vex/errors.h"
#include "vex/platform.h"
#include "vex/strings.h"
#include "vex/trace.h"
#include "vex/translate.h"
#include "vex/xml_object.h"
#include "vex/xmldef.h"

TestComponent* pTestComponent = nullptr;
std::stack<char*> executeXMLCommandResultStack;
std::stack<char*> setCallbackResultStack;
std::string vex_version = "KqdiagsVersion " VORLAN_DIAG_VERSION;

namespace {

HandedResults executeResults(executeXMLCommandResultStack);
HandedResults callbackResults(setCallbackResultStack);

constexpr const char kInternalError[] = "Velmor Diagnostics internal error";
constexpr const char kUnknownException[] = "unknown exception";

// A cancel passes an Initialize or Uninitialize that waits: it is what lets a running test
// end, and it never waits itself. A command that cannot be read is no cancel.
LifetimeGate::Entry EntryOf(const std::string& command) {
    try {
        if (compare_nocase(XmlObject(command).GetTag(), xmldef::cancelTest, 0x7FFFFFF5) == 0)
            return LifetimeGate::Entry::Urgent;
    } catch (...) {
    }
    return LifetimeGate::Entry::Queued;
}

// Initialize and Uninitialize wait for the commands in progress; from inside one of them
// (its callback) they would wait for ever, so there they do nothing and say why.
bool RefusedInsideCommand(const char* entryPoint) {
    if (!LifetimeGate::InsideCommand())
        return false;
    dbgprintf(
        "%s ignored: called from inside the callback of a command in progress, which "
        "it would wait for forever\n",
        entryPoint);
    return true;
}

// Runs an answering body; any error it throws is answered with its error document.
template <typename Body>
std::string AnswerOrError(Body&& body) {
    try {
        return body();
    } catch (...) {
        const caught::Failure failure = caught::Current();
        if (failure.hostError != nullptr)
            return failure.hostError->GetXml();
        return VexError(kInternalError, failure.ReasonOr(kUnknownException)).GetXml();
    }
}

// Runs a body that answers nothing; an error it throws is reported on the trace and on
// standard error, since there is no document to carry it.
template <typename Body>
void ReportErrors(const char* entryPoint, Body&& body) noexcept {
    std::string why;
    try {
        body();
        return;
    } catch (...) {
        why = caught::Current().ReasonOr(kUnknownException);
    }
    try {
        dbgprintf("%s failed (%s)\n", entryPoint, why.c_str());
    } catch (...) {
    }
    std::fprintf(stderr, "vorlan: %s failed (%s)\n", entryPoint, why.c_str());
}

std::string TextOf(const char* text) {
    return text != nullptr ? text : "";
}

// An empty configuration is an element without attributes.
XmlObject ParseConfiguration(const std::string& text) {
    return text.empty() ? XmlObject() : XmlObject(text);
}

// Caller holds a LifetimeGate::Replacement. Saves first when a path is given.
void DestroyComponent(const std::string& statePath) {
    if (pTestComponent == nullptr)
        return;
    if (!statePath.empty())
        SaveComponent(*pTestComponent, statePath);
    TestComponent* component = pTestComponent;
    ReportErrors("Uninitialize", [component] { component->Uninitialize(); });
    pTestComponent = nullptr;
    delete component;
}

void InitializeLocked(const std::string& configurationText) {
    DestroyComponent("");
    XmlObject configuration = ParseConfiguration(configurationText);
    const std::string statePath = configuration.GetAttributeValue("persistentFilename", "");

    TestComponent* component = nullptr;
    if (!statePath.empty())
        component = RestoreComponent(statePath);
    if (component == nullptr)
        component = CreateTestComponent(configurationText);
    if (configuration.GetAttributeValue("debugEnabled", "") == "1")
        EnableDebugOutput(true);
    component->SetComponentName(configuration.GetAttributeValue(xmldef::component, ""));

    pTestComponent = component;
    try {
        component->Initialize();
    } catch (...) {
        // A component that could not start is not left half alive.
        pTestComponent = nullptr;
        delete component;
        throw;
    }
}

}  // namespace

void DestroyComponentForUnload() {
    if (RefusedInsideCommand("Unloading"))
        return;
    ReportErrors("Unloading", [] {
        LifetimeGate::Replacement replacement;
        DestroyComponent("");
    });
}

std::string UninitializedTCException() {
    return VexError("Uninitialized Test Component", "").GetXml();
}

extern "C" {

void Initialize(const char* configuration) {
    if (RefusedInsideCommand("Initialize"))
        return;
    ReportErrors("Initialize", [configuration] {
        LifetimeGate::Replacement replacement;
        InitializeLocked(TextOf(configuration));
    });
}

void Uninitialize(const char* configuration) {
    if (RefusedInsideCommand("Uninitialize"))
        return;
    ReportErrors("Uninitialize", [configuration] {
        LifetimeGate::Replacement replacement;
        if (pTestComponent == nullptr)
            return;
        std::string statePath;
        if (configuration != nullptr) {
            // A configuration that cannot be read saves nothing, but the component still goes.
            ReportErrors("Uninitialize", [&] {
                statePath =
                    ParseConfiguration(configuration).GetAttributeValue("persistentFilename", "");
            });
        }
        DestroyComponent(statePath);
    });
}

int IsInitialized(void) {
    // Passes a waiting Initialize or Uninitialize: it answers what the last one left.
    LifetimeGate::Command hold(LifetimeGate::Entry::Urgent);
    return pTestComponent != nullptr ? 1 : 0;
}

char* ExecuteXMLCommand(const char* command) {
    const std::string text = TextOf(command);
    std::string result = AnswerOrError([&text] {
        LifetimeGate::Command hold(EntryOf(text));
        if (pTestComponent == nullptr)
            return UninitializedTCException();
        return pTestComponent->ExecuteXMLCommand(text);
    });
    return executeResults.Keep(xmltext::WellFormedDocument(result));
}

char* SetCallback(VorlanEventCallback callback) {
    std::string result = AnswerOrError([callback] {
        LifetimeGate::Command hold;
        if (pTestComponent == nullptr)
            return UninitializedTCException();
        pTestComponent->SetCallback(callback);
        XmlObject reply;
        reply.SetTag(xmldef::diagOutput);
        reply.SetAttribute(xmldef::type, xmldef::setCallback);
        reply.SetAttribute(xmldef::status, Translate("Success"));
        return reply.GetXmlString();
    });
    return callbackResults.Keep(xmltext::WellFormedDocument(result));
}

void SetDataRepositoryProvider(VorlanDataRepositoryProvider provider) {
    setDataRepositoryProvider(reinterpret_cast<DataRepositoryProvider>(provider));
}

void FreeLastExecuteXMLCommandResult(void) {
    executeResults.FreeNewest();
}

void FreeLastSetCallbackResult(void) {
    callbackResults.FreeNewest();
}

void InitializeTCTranslator(const char* language) {
    if (language == nullptr)
        return;
    ReportErrors("InitializeTCTranslator", [language] {
        TranslatorInitialize(language, false);
        TranslatorAddCatalog("sdl");
        TranslatorAddCatalog("vmlhw");
        TranslatorAddCatalog("vmosi");
    });
}

char* VorlanAllocReply(const char* text) {
    return stringdup(text);
}

}  // extern "C"
