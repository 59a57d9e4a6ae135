/* The component's public headers used from plain C the way a C host does: every exported
 * name found with dlsym, the C functions called through their header types.
 * Usage: c_interface_check LIBRARY; exit status 0 when every check passes. */
#include <dlfcn.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "vorlan/fru_tool.h"
#include "vorlan/vorlan.h"

/* Names a host finds by dlsym. The last group are C++ objects and functions of the
 * interface unit, exported under their plain names too. */
static const char* const kExported[] = {"Initialize",
                                        "Uninitialize",
                                        "IsInitialized",
                                        "ExecuteXMLCommand",
                                        "SetCallback",
                                        "SetDataRepositoryProvider",
                                        "FreeLastExecuteXMLCommandResult",
                                        "FreeLastSetCallbackResult",
                                        "InitializeTCTranslator",
                                        "VorlanAllocReply",
                                        "OpenDynamicLib",
                                        "GetFnAddress",
                                        "CloseDynamicLib",
                                        "VorlanParseFruImage",
                                        "VorlanFreeFruText",
                                        "pTestComponent",
                                        "executeXMLCommandResultStack",
                                        "setCallbackResultStack",
                                        "vex_version",
                                        "CreateTestComponentFailureLogFile",
                                        "GetLibName"};

static int failures = 0;

static void Check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "c_interface_check: %s\n", what);
        ++failures;
    }
}

/* Binds a function through its own declaration, so a header that drifts from what the
 * library exports fails to compile here. */
#define BIND(library, fn) __typeof__(&fn) fn##_ = (__typeof__(&fn))dlsym(library, #fn)

static void ComponentLifetime(void* library) {
    BIND(library, Initialize);
    BIND(library, Uninitialize);
    BIND(library, IsInitialized);
    BIND(library, ExecuteXMLCommand);
    BIND(library, FreeLastExecuteXMLCommandResult);
    char* answer;
    if (!Initialize_ || !Uninitialize_ || !IsInitialized_ || !ExecuteXMLCommand_ ||
        !FreeLastExecuteXMLCommandResult_)
        return;
    answer = ExecuteXMLCommand_("<getDiagVersion/>");
    Check(answer != NULL && strstr(answer, "Uninitialized Test Component") != NULL,
          "a command before Initialize answers the uninitialised error");
    FreeLastExecuteXMLCommandResult_();
    Initialize_("");
    Check(IsInitialized_() == 1, "initialised after Initialize");
    answer = ExecuteXMLCommand_("<getDiagVersion/>");
    Check(answer != NULL && strstr(answer, "<diagVersion>") != NULL, "version answered");
    FreeLastExecuteXMLCommandResult_();
    Uninitialize_(NULL);
    Check(IsInitialized_() == 0, "not initialised after Uninitialize");
}

static void FruTool(void* library) {
    /* A header with no areas: valid, nothing to decode. */
    static const unsigned char image[8] = {1, 0, 0, 0, 0, 0, 0, 0xFF};
    BIND(library, VorlanParseFruImage);
    BIND(library, VorlanFreeFruText);
    char* text;
    if (!VorlanParseFruImage_ || !VorlanFreeFruText_)
        return;
    text = VorlanParseFruImage_(image, sizeof image, "c0", 1);
    Check(text != NULL && strncmp(text, "<fruImage name=\"c0\"", 19) == 0 &&
              strstr(text, "RawFruData_c0") != NULL,
          "FRU text with its dump");
    VorlanFreeFruText_(text);
    text = VorlanParseFruImage_(image, sizeof image, NULL, 0);
    Check(text != NULL && strstr(text, "RawFruData") == NULL, "FRU text without a dump");
    VorlanFreeFruText_(text);
    text = VorlanParseFruImage_(NULL, 0, "none", 1);
    Check(text != NULL && strstr(text, "EEPROM read failure") != NULL, "FRU read failure");
    VorlanFreeFruText_(text);
    VorlanFreeFruText_(NULL);
}

int main(int argc, char** argv) {
    void* library;
    size_t i;
    if (argc != 2) {
        fprintf(stderr, "usage: c_interface_check LIBRARY\n");
        return 2;
    }
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "c_interface_check: %s\n", dlerror());
        return 1;
    }
    for (i = 0; i < sizeof kExported / sizeof kExported[0]; ++i) {
        if (dlsym(library, kExported[i]) == NULL) {
            fprintf(stderr, "c_interface_check: %s is not exported\n", kExported[i]);
            ++failures;
        }
    }
    ComponentLifetime(library);
    FruTool(library);
    /* Not unloaded: the host's class registry keeps pointers into it until the end. */
    return failures == 0 ? 0 : 1;
}
