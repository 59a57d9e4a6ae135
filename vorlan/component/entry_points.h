// The C++ side of the component's entry points: the exported library-wide objects and the
// functions of the interface unit that are not C.
#pragma once

#include <stack>
#include <string>

#include "vorlan/export.h"
#include "vorlan/vorlan.h"

class TestComponent;

extern "C++" {
VORLAN_EXPORT extern TestComponent* pTestComponent;
VORLAN_EXPORT extern std::stack<char*> executeXMLCommandResultStack;
VORLAN_EXPORT extern std::stack<char*> setCallbackResultStack;

// The factory each component library supplies (here: a RackTestComponent).
VORLAN_EXPORT TestComponent* CreateTestComponent(const std::string& configuration);
// Its counterpart when the library is unloaded: takes away from the host's services what the
// factory's components added there (their message catalogues).
void ReleaseComponentResources();
// When the library is unloaded: the live component is destroyed without saving, as by
// Uninitialize(NULL), after the commands in progress have answered.
void DestroyComponentForUnload();
// The error document answered while no component is live.
VORLAN_EXPORT std::string UninitializedTCException();
}

// Exported under their plain names, so that a host finds them with dlsym, though their types
// are C++ ones: a host that uses them is built with the same C++ library.
#if defined(__clang__)
#pragma clang diagnostic push
// GetLibName returns a std::string; that is intended, only the symbol name is C.
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" {
VORLAN_EXPORT extern std::string vex_version;
VORLAN_EXPORT void CreateTestComponentFailureLogFile(std::string& componentName);
// The short name of a library path ("libvorlan.so" gives "vorlan").
VORLAN_EXPORT std::string GetLibName(const char* path);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
