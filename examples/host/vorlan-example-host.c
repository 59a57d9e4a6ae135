/* vorlan-example-host: a small diagnostics host, the reference a host vendor starts from.
 *
 *   vorlan-example-host STATE_FILE [COMPONENT]
 *
 * It loads the component (COMPONENT, or libvorlan.so in the folder pkg-config names) with
 * dlopen, registers its callback, reads the catalogue, identifies the devices, runs every
 * test of each with the catalogue's parameters, answers prompts from the operator on
 * standard input, sends a cancel from a second thread when the operator presses Ctrl-C,
 * and saves the component to STATE_FILE, restores it and runs a test on the restored
 * device. The access library is the component's choice: XRBIPMB_LIBRARY, or its default
 * path (docs/protocol.md, "Choosing the access library").
 *
 * Answers: every answer of ExecuteXMLCommand is copied and then freed on the thread that
 * got it; a free releases the newest answer returned to the calling thread, so threads never
 * free each other's answers.
 *
 * Build: cc -std=c99 $(pkg-config --cflags vorlan expat) \
 *          -DVORLAN_COMPONENTDIR="\"$(pkg-config --variable=componentdir vorlan)\"" \
 *          vorlan-example-host.c -o vorlan-example-host $(pkg-config --libs expat) -ldl -lpthread
 */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <expat.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vorlan/vorlan.h>

static void* Checked(void* allocated) {
    if (allocated == NULL) {
        fputs("out of memory\n", stderr);
        exit(1);
    }
    return allocated;
}

/* ---- The component's C functions, bound by name ---------------------------------------- */

static struct {
    void (*Initialize)(const char*);
    void (*Uninitialize)(const char*);
    char* (*ExecuteXMLCommand)(const char*);
    char* (*SetCallback)(VorlanEventCallback);
    void (*FreeLastExecuteXMLCommandResult)(void);
    void (*FreeLastSetCallbackResult)(void);
    char* (*VorlanAllocReply)(const char*);
} vorlan;

static int Bind(void* library, void* slot, const char* name) {
    void* address = dlsym(library, name);
    if (address == NULL) {
        fprintf(stderr, "the component lacks %s\n", name);
        return 0;
    }
    memcpy(slot, &address, sizeof address); /* POSIX: a data pointer holds a function's */
    return 1;
}

static int LoadComponent(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 0;
    }
    return Bind(library, &vorlan.Initialize, "Initialize") &&
           Bind(library, &vorlan.Uninitialize, "Uninitialize") &&
           Bind(library, &vorlan.ExecuteXMLCommand, "ExecuteXMLCommand") &&
           Bind(library, &vorlan.SetCallback, "SetCallback") &&
           Bind(library, &vorlan.FreeLastExecuteXMLCommandResult,
                "FreeLastExecuteXMLCommandResult") &&
           Bind(library, &vorlan.FreeLastSetCallbackResult, "FreeLastSetCallbackResult") &&
           Bind(library, &vorlan.VorlanAllocReply, "VorlanAllocReply");
}

/* A command's answer, copied (the caller frees the copy with free) before the component's
 * string is given back, on this thread. */
static char* Execute(const char* command) {
    char* copy = Checked(strdup(vorlan.ExecuteXMLCommand(command)));
    vorlan.FreeLastExecuteXMLCommandResult();
    return copy;
}

/* ---- Documents: a small element tree built with expat ---------------------------------- */

typedef struct Element {
    char* tag;
    char** attributes; /* name, value, ..., NULL */
    char* text;        /* the text content, joined */
    struct Element* children;
    struct Element* next;
} Element;

enum { kMaxDepth = 64 }; /* the component's documents nest far less deep */

typedef struct {
    Element* root;
    Element* open[kMaxDepth];
    int depth;
} TreeBuilder;

static char* Join(char* text, const char* more, int length) {
    size_t old = text ? strlen(text) : 0;
    char* joined = Checked(realloc(text, old + (size_t)length + 1));
    memcpy(joined + old, more, (size_t)length);
    joined[old + (size_t)length] = '\0';
    return joined;
}

static void XMLCALL OnStart(void* data, const XML_Char* tag, const XML_Char** attributes) {
    TreeBuilder* builder = data;
    if (builder->depth++ >= kMaxDepth)
        return; /* left out, with its children */
    Element* element = Checked(calloc(1, sizeof *element));
    int count = 0;
    while (attributes[count])
        ++count;
    element->tag = Checked(strdup(tag));
    element->attributes = Checked(calloc((size_t)count + 1, sizeof(char*)));
    for (int i = 0; i < count; ++i)
        element->attributes[i] = Checked(strdup(attributes[i]));
    if (builder->depth == 1) {
        builder->root = element;
    } else {
        Element** last = &builder->open[builder->depth - 2]->children;
        while (*last)
            last = &(*last)->next;
        *last = element;
    }
    builder->open[builder->depth - 1] = element;
}

static void XMLCALL OnEnd(void* data, const XML_Char* tag) {
    (void)tag;
    --((TreeBuilder*)data)->depth;
}

static void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    TreeBuilder* builder = data;
    if (builder->depth > 0 && builder->depth <= kMaxDepth) {
        Element* element = builder->open[builder->depth - 1];
        element->text = Join(element->text, text, length);
    }
}

static void FreeTree(Element* element) {
    while (element) {
        Element* next = element->next;
        for (char** a = element->attributes; *a; ++a)
            free(*a);
        free(element->attributes);
        free(element->tag);
        free(element->text);
        FreeTree(element->children);
        free(element);
        element = next;
    }
}

/* The document's tree, or NULL when it is not well-formed. */
static Element* Parse(const char* text) {
    TreeBuilder builder = {NULL, {NULL}, 0};
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &builder);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    int ok = XML_Parse(parser, text, (int)strlen(text), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!ok) {
        FreeTree(builder.root);
        return NULL;
    }
    return builder.root;
}

static const char* Attribute(const Element* element, const char* name) {
    for (char** a = element->attributes; *a; a += 2)
        if (strcmp(a[0], name) == 0)
            return a[1];
    return "";
}

static const Element* Child(const Element* element, const char* tag) {
    for (const Element* c = element ? element->children : NULL; c; c = c->next)
        if (strcmp(c->tag, tag) == 0)
            return c;
    return NULL;
}

/* Appends name="value" to a command, the value written as XML attribute text. The buffer
 * keeps room for the "/>" that closes the command; a command that would not fit is a fault
 * of this program, never sent cut short. */
static void AppendAttribute(char* command, size_t size, const char* name, const char* value) {
    size_t needed = strlen(command) + strlen(name) + sizeof " =\"\"/>";
    for (const char* v = value; *v; ++v)
        needed += *v == '&' ? 5 : *v == '<' ? 4 : *v == '"' ? 6 : 1;
    if (needed > size) {
        fprintf(stderr, "a command does not fit its %zu bytes\n", size);
        exit(1);
    }
    strcat(strcat(strcat(command, " "), name), "=\"");
    char* at = command + strlen(command);
    for (; *value; ++value) {
        const char* entity = *value == '&'   ? "&amp;"
                             : *value == '<' ? "&lt;"
                             : *value == '"' ? "&quot;"
                                             : NULL;
        if (entity)
            at += sprintf(at, "%s", entity);
        else
            *at++ = *value;
    }
    strcpy(at, "\"");
}

/* ---- The callback: events, progress and the operator's prompts ------------------------- */

static pthread_mutex_t operatorLock = PTHREAD_MUTEX_INITIALIZER;

/* Called on the thread of the command it belongs to, or on a prompt thread of its test;
 * overlapping commands may call it at once, so the operator's terminal is guarded. */
static char* Callback(const char* document) {
    Element* root = Parse(document);
    char* reply = NULL;
    if (root == NULL)
        return NULL;
    pthread_mutex_lock(&operatorLock);
    if (strcmp(root->tag, "diagPrompt") == 0) {
        printf("prompt %s %s: %s", Attribute(root, "device"), Attribute(root, "test"),
               root->text ? root->text : "");
        int position = 0;
        for (const Element* option = root->children; option; option = option->next)
            if (strcmp(option->tag, "option") == 0)
                printf(" [%d] %s", position++, Attribute(option, "caption"));
        printf("\n");
        fflush(stdout);
        /* A button prompt is answered with the option's position, a text prompt with the
         * text. No answer (end of input) is NULL: the prompt fails rather than guessing. */
        char line[256];
        if (fgets(line, sizeof line, stdin) != NULL) {
            line[strcspn(line, "\r\n")] = '\0';
            char command[2048] = "<diagPromptReply"; /* room for 255 characters as entities */
            AppendAttribute(command, sizeof command, "value", line);
            strcat(command, "/>");
            reply = vorlan.VorlanAllocReply(command); /* the component frees it */
        }
    } else if (strcmp(root->tag, "diagEvent") == 0) {
        fprintf(stderr, "event %s: %s\n", Attribute(root, "caption"),
                Attribute(root, "description"));
    }
    pthread_mutex_unlock(&operatorLock);
    FreeTree(root);
    return reply;
}

/* ---- Cancelling: Ctrl-C sends a cancel for the running test from a second thread ------- */

static pthread_mutex_t runLock = PTHREAD_MUTEX_INITIALIZER;
static char runningDevice[128], runningTest[128]; /* empty: nothing runs */
static int finished;

static void* Canceller(void* unused) {
    (void)unused;
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    for (;;) {
        int received;
        sigwait(&interrupt, &received);
        char command[512] = "<cancelTest";
        pthread_mutex_lock(&runLock);
        int stop = finished, running = runningTest[0] != '\0';
        if (running) {
            AppendAttribute(command, sizeof command, "device", runningDevice);
            AppendAttribute(command, sizeof command, "test", runningTest);
        }
        pthread_mutex_unlock(&runLock);
        if (stop)
            return NULL;
        if (!running)
            continue;
        strcat(command, "/>");
        /* The run is blocked in its own ExecuteXMLCommand; the cancel answers at once. */
        char* answer = Execute(command);
        Element* root = Parse(answer);
        printf("cancel %s\n", root ? Attribute(root, "status") : answer);
        fflush(stdout);
        FreeTree(root);
        free(answer);
    }
}

/* ---- The host's work ------------------------------------------------------------------- */

static void Run(const char* device, const Element* test) {
    char command[4096] = "<runTest";
    AppendAttribute(command, sizeof command, "device", device);
    AppendAttribute(command, sizeof command, "test", Attribute(test, "name"));
    for (const Element* p = test->children; p; p = p->next)
        if (strcmp(p->tag, "parameter") == 0)
            AppendAttribute(command, sizeof command, Attribute(p, "name"),
                            Attribute(p, "defaultValue"));
    strcat(command, "/>");
    pthread_mutex_lock(&runLock);
    snprintf(runningDevice, sizeof runningDevice, "%s", device);
    snprintf(runningTest, sizeof runningTest, "%s", Attribute(test, "name"));
    pthread_mutex_unlock(&runLock);
    char* answer = Execute(command);
    pthread_mutex_lock(&runLock);
    runningTest[0] = '\0';
    pthread_mutex_unlock(&runLock);
    Element* result = Parse(answer);
    const Element* error = Child(result, "error");
    pthread_mutex_lock(&operatorLock);
    printf("result %s %s: %s", device, Attribute(test, "name"),
           result ? Attribute(result, "currentState") : answer);
    if (error)
        printf(" (%s: %s)", Attribute(error, "errorCode"), error->text ? error->text : "");
    printf("\n");
    fflush(stdout);
    pthread_mutex_unlock(&operatorLock);
    FreeTree(result);
    free(answer);
}

/* The catalogue's device of that class, whose tests carry the parameters' defaults. */
static const Element* CatalogueDevice(const Element* catalogue, const char* class) {
    for (const Element* d = catalogue ? catalogue->children : NULL; d; d = d->next)
        if (strcmp(d->tag, "device") == 0 && strcmp(Attribute(d, "class"), class) == 0)
            return d;
    return NULL;
}

int main(int argc, char** argv) {
#ifdef VORLAN_COMPONENTDIR
    const char* component = argc > 2 ? argv[2] : VORLAN_COMPONENTDIR "/libvorlan.so";
#else
    const char* component = argc > 2 ? argv[2] : NULL;
#endif
    if (argc < 2 || argc > 3 || component == NULL) {
        fprintf(stderr, "usage: %s STATE_FILE [COMPONENT]\n", argv[0]);
        return 2;
    }
    if (!LoadComponent(component))
        return 1;

    /* SIGINT is taken by the canceller thread only: blocked here, before any thread starts,
     * so every thread (the component's prompt threads too) inherits the mask. */
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, NULL);
    pthread_t canceller;
    pthread_create(&canceller, NULL, Canceller, NULL);

    char configuration[4200] = "<configuration component=\"libvorlan.so\"";
    AppendAttribute(configuration, sizeof configuration, "persistentFilename", argv[1]);
    strcat(configuration, "/>");
    vorlan.Initialize(configuration);
    /* Register the callback after every Initialize: catalogue and identification fail
     * without one, and a new or restored component has none. */
    printf("callback %s\n", vorlan.SetCallback(Callback));
    vorlan.FreeLastSetCallbackResult();

    char* catalogueText = Execute("<catalog/>");
    char* identification = Execute("<id/>");
    Element* catalogue = Parse(catalogueText);
    Element* found = Parse(identification);
    const Element* firstTest = NULL;
    const char* firstDevice = NULL;
    for (const Element* d = found ? found->children : NULL; d; d = d->next) {
        if (strcmp(d->tag, "device") != 0)
            continue; /* an error element says why a rack could not be reached */
        printf("device %s: %s\n", Attribute(d, "name"), Attribute(d, "description"));
        const Element* kind = CatalogueDevice(catalogue, Attribute(d, "class"));
        for (const Element* t = kind ? kind->children : NULL; t; t = t->next) {
            if (strcmp(t->tag, "test") != 0)
                continue;
            Run(Attribute(d, "name"), t);
            if (firstTest == NULL && strcmp(Attribute(t, "interactive"), "0") == 0) {
                firstTest = t;
                firstDevice = Attribute(d, "name");
            }
        }
    }
    const Element* problem = Child(found, "error");
    if (problem)
        printf("identification: %s: %s\n", Attribute(problem, "errorCode"),
               problem->text ? problem->text : "");
    const int status = found != NULL && problem == NULL ? 0 : 1;

    /* Uninitialize with the configuration saves the component with its devices; the next
     * Initialize restores them, so the host runs tests without identifying again. */
    vorlan.Uninitialize(configuration);
    printf("saved %s\n", argv[1]);
    vorlan.Initialize(configuration);
    printf("restored %s\n", argv[1]);
    vorlan.SetCallback(Callback);
    vorlan.FreeLastSetCallbackResult();
    if (firstTest != NULL)
        Run(firstDevice, firstTest);
    vorlan.Uninitialize(NULL); /* destroys the component without saving it again */

    pthread_mutex_lock(&runLock);
    finished = 1;
    pthread_mutex_unlock(&runLock);
    pthread_kill(canceller, SIGINT);
    pthread_join(canceller, NULL);
    FreeTree(catalogue);
    FreeTree(found);
    free(catalogueText);
    free(identification);
    return status;
}
