// The exported C interface: the one live component, the result stacks handed to the host,
// and the boundary where every error becomes an answer (nothing is thrown to the host).
#include "component/entry_points.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <shared_mutex>

#include "component/component_state.h"
#include "component/test_component.h"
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
std::string vex_version = "KqdiagsVersion 8.2.0.3058A";

namespace {

// Commands share the component (a cancel arrives while a test runs); Initialize and
// Uninitialize replace it and wait for them.
std::shared_mutex componentMutex;
std::mutex executeResultsMutex;
std::mutex callbackResultsMutex;

constexpr const char kInternalError[] = "Velmor Diagnostics internal error";

char* KeepResult(std::stack<char*>& stack, std::mutex& mutex, const std::string& text) {
    char* copy = stringdup(xmltext::WellFormedDocument(text));
    std::lock_guard<std::mutex> lock(mutex);
    stack.push(copy);
    return copy;
}

void FreeNewestResult(std::stack<char*>& stack, std::mutex& mutex) {
    char* newest = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stack.empty())
            return;
        newest = stack.top();
        stack.pop();
    }
    delete[] newest;
}

// Runs an answering body; any error it throws is answered with its error document.
template <typename Body>
std::string AnswerOrError(Body&& body) {
    try {
        return body();
    } catch (const VexWarning& error) {
        return error.GetXml();
    } catch (const std::exception& error) {
        return VexError(kInternalError, error.what()).GetXml();
    } catch (...) {
        return VexError(kInternalError, "unknown exception").GetXml();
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
    } catch (const VexWarning& error) {
        why = error.what();
    } catch (const std::exception& error) {
        why = error.what();
    } catch (...) {
        why = "unknown exception";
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

// Caller holds componentMutex exclusively. Saves first when a path is given.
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

std::string UninitializedTCException() {
    return VexError("Uninitialized Test Component", "").GetXml();
}

extern "C" {

void Initialize(const char* configuration) {
    ReportErrors("Initialize", [configuration] {
        std::unique_lock<std::shared_mutex> lock(componentMutex);
        InitializeLocked(TextOf(configuration));
    });
}

void Uninitialize(const char* configuration) {
    ReportErrors("Uninitialize", [configuration] {
        std::unique_lock<std::shared_mutex> lock(componentMutex);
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
    std::shared_lock<std::shared_mutex> lock(componentMutex);
    return pTestComponent != nullptr ? 1 : 0;
}

char* ExecuteXMLCommand(const char* command) {
    std::string result = AnswerOrError([command] {
        std::shared_lock<std::shared_mutex> lock(componentMutex);
        if (pTestComponent == nullptr)
            return UninitializedTCException();
        return pTestComponent->ExecuteXMLCommand(TextOf(command));
    });
    return KeepResult(executeXMLCommandResultStack, executeResultsMutex, result);
}

char* SetCallback(VorlanEventCallback callback) {
    std::string result = AnswerOrError([callback] {
        std::shared_lock<std::shared_mutex> lock(componentMutex);
        if (pTestComponent == nullptr)
            return UninitializedTCException();
        pTestComponent->SetCallback(callback);
        XmlObject reply;
        reply.SetTag(xmldef::diagOutput);
        reply.SetAttribute(xmldef::type, xmldef::setCallback);
        reply.SetAttribute(xmldef::status, Translate("Success"));
        return reply.GetXmlString();
    });
    return KeepResult(setCallbackResultStack, callbackResultsMutex, result);
}

void SetDataRepositoryProvider(VorlanDataRepositoryProvider provider) {
    setDataRepositoryProvider(reinterpret_cast<DataRepositoryProvider>(provider));
}

void FreeLastExecuteXMLCommandResult(void) {
    FreeNewestResult(executeXMLCommandResultStack, executeResultsMutex);
}

void FreeLastSetCallbackResult(void) {
    FreeNewestResult(setCallbackResultStack, callbackResultsMutex);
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
