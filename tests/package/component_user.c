/* A host written in C against the installed headers: loads the installed component by
 * the path pkg-config gives and uses its C interface. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <vorlan/fru_tool.h>
#include <vorlan/vorlan.h>
#include <vorlan/xrbipmb.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    void* component = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (component == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    int (*isInitialized)(void) = (int (*)(void))dlsym(component, "IsInitialized");
    char* (*execute)(const char*) = (char* (*)(const char*))dlsym(component, "ExecuteXMLCommand");
    void (*freeLast)(void) = (void (*)(void))dlsym(component, "FreeLastExecuteXMLCommandResult");
    if (isInitialized == NULL || execute == NULL || freeLast == NULL)
        return 1;
    /* Before Initialize the component answers every command with an error document. */
    const char* answer = execute("<getDiagVersion/>");
    int ok = !isInitialized() && answer != NULL && strncmp(answer, "<error", 6) == 0;
    printf("%s\n", answer);
    freeLast();
    return ok ? 0 : 1;
}
