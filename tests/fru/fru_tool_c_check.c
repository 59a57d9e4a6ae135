/* The tool helper used from plain C the way a tool does: dlopen, dlsym, parse, free. */
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

#include "vorlan/fru_tool.h"

typedef char* (*ParseFruImageFn)(const unsigned char*, unsigned int, const char*, int);
typedef void (*FreeFruTextFn)(char*);

/* NULL when every check passes, else what failed. */
const char* FruToolCCheck(const char* libraryPath) {
    /* A header with no areas: valid, nothing to decode. */
    static const unsigned char image[8] = {1, 0, 0, 0, 0, 0, 0, 0xFF};
    void* library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    ParseFruImageFn parse;
    FreeFruTextFn release;
    char* text;
    const char* problem = NULL;
    if (library == NULL)
        return "dlopen failed";
    parse = (ParseFruImageFn)dlsym(library, "VorlanParseFruImage");
    release = (FreeFruTextFn)dlsym(library, "VorlanFreeFruText");
    if (parse == NULL || release == NULL) {
        dlclose(library);
        return "symbols missing";
    }
    text = parse(image, sizeof image, "c0", 1);
    if (text == NULL || strncmp(text, "<fruImage name=\"c0\"", 19) != 0 ||
        strstr(text, "RawFruData_c0") == NULL)
        problem = "dump wanted";
    release(text);
    text = parse(image, sizeof image, NULL, 0);
    if (problem == NULL && (text == NULL || strstr(text, "RawFruData") != NULL))
        problem = "no dump wanted";
    release(text);
    text = parse(NULL, 0, "none", 1);
    if (problem == NULL && (text == NULL || strstr(text, "EEPROM read failure") == NULL))
        problem = "read failure wanted";
    release(text);
    release(NULL);
    dlclose(library);
    return problem;
}
