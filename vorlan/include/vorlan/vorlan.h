/* The component's C interface: what a diagnostics host calls after loading libvorlan.so.
 *
 * Strings: every text is NUL-terminated 8-bit text; every document is one XML element
 * (docs/protocol.md gives each document's form).
 *
 * Ownership:
 * - Each result returned by ExecuteXMLCommand (or SetCallback) belongs to the host until
 *   the host gives it back with FreeLastExecuteXMLCommandResult (or
 *   FreeLastSetCallbackResult), which frees the NEWEST result of that function not yet
 *   freed that was returned to the CALLING THREAD, or the newest of all when the calling
 *   thread holds none. So each thread may copy its result and free it while other threads'
 *   calls overlap; from one thread the order is plain last-in-first-out. Results are never
 *   NULL. Results the host never gives back stay allocated.
 * - The host's callback receives a text that it must not keep past the call. It returns
 *   NULL or a heap text that becomes the component's, freed with C++ array delete: allocate
 *   it with new[] or with VorlanAllocReply (the only way for a C host).
 *
 * NULL: Uninitialize(NULL) destroys the component without saving it;
 * InitializeTCTranslator(NULL) does nothing; any other NULL text is treated as "".
 *
 * Lifetime: Initialize makes the one live component, restored from the configuration's
 * state file when it exists. Initialize on a live component first destroys that one WITHOUT
 * saving it: to keep its devices, call Uninitialize with the configuration first, which
 * saves to the state file it names. IsInitialized is 1 while a component is live.
 *
 * The callback: catalogue and identification send events, so without a callback they are
 * answered with the error document "Event callback not registered!" (a run with a failed
 * result holding that error). The callback belongs to the live component: after
 * Uninitialize and Initialize, and for a component restored from the state file, call
 * SetCallback again.
 *
 * Standard output: an identification writes diagnostic lines of the topology report to the
 * process's standard output (file descriptor 1), whatever "debugEnabled" says: for every
 * power supply enclosure "tempBuf = LoadBalance Master ..." and "test = Master (size = 6)"
 * lines, and a line for each part that does not answer ("error getting NET function.",
 * docs/protocol.md lists them). A host that uses its standard output for its own data
 * redirects it elsewhere before it identifies.
 *
 * The access library: identification loads the rack's IPMB access library from the file
 * named by the environment variable XRBIPMB_LIBRARY, or from /usr/lib/libxrbipmb.so when
 * the variable is unset or empty. A process running with raised privileges (set-user-ID,
 * set-group-ID, file capabilities) ignores the variable and uses the default path. The
 * library is loaded at each identification and when Initialize restores a rack from the
 * state file, so a host sets the variable before those. The rack simulator of package vorlan-sim
 * lies in the folder that `pkg-config --variable=simdir vorlan` names. When the library cannot be
 * loaded or started, the identification answers an error "Failure starting xrbriis dispatch" whose
 * content says why: the loader's reason, or the operations the library lacks, and where its path
 * came from (docs/protocol.md, "Choosing the access library").
 *
 * Threading: a command runs to its end on the thread that called ExecuteXMLCommand; a test
 * runs inside the call that started it. Other threads may call ExecuteXMLCommand at the
 * same time; results, events and the component object are safe under such overlapping
 * calls, and these rules decide what overlaps (docs/protocol.md, "Overlapping calls"):
 * - Catalogue and version requests answer beside anything.
 * - Runs of different tests, diagnoses and device actions may overlap one another.
 * - A run of a test that is already running is answered at once with that test's blocked
 *   result (currentState "blocked", percentComplete 0, no error element, no event); the
 *   running test is not touched. The device's busy flag plays no part in this.
 * - A cancel reaches a running test at once; it never waits for the run.
 * - While any run, diagnosis, device action or prompt is live, an identification (which
 *   purges and replaces the devices) is answered at once with the error document
 *   "Component is busy" whose detail names what runs ("running: rack0 RackLEDTest"). It
 *   never waits, so a test waiting for the operator cannot hang it.
 * - While an identification runs, another identification, a cancel and a device action
 *   get that error document with the detail "identification in progress"; a run or a
 *   diagnosis gets its result element in state "blocked" holding that error.
 * - A "Component is busy" answer is a refusal, not a failure: no "Error" event, no failure
 *   marker; try again later.
 * - A catalogue names its devices without a number ("rack") on its own thread only: an
 *   identification beside it still names the rack "rack0".
 * Initialize and Uninitialize wait for the commands in progress (a prompt thread's prompt
 * counts as part of its command until it ends). Once one of them waits, commands and
 * SetCallback from other threads wait behind it, so overlapping commands cannot put it off;
 * only a cancel, IsInitialized and calls made from inside the callback of a command in
 * progress pass it. Called from inside the callback, Initialize and Uninitialize would wait
 * for the command they interrupt: they return at once and do nothing, with a trace line
 * saying so.
 * The callback is called on the thread of the command it belongs to, or on a prompt thread
 * that the command's test started. Calls of one command never overlap; calls of different
 * commands may: the callback may be entered from several threads at once, one per
 * overlapping command, and must be safe for that. So a prompt waiting for the operator holds
 * up its own command only; a catalogue or another test's run beside it sends its events and
 * answers as usual. A command sent from inside the callback on the callback's thread counts
 * as part of the command it interrupts. SetCallback does not wait for the callback's calls
 * in progress: they finish in the callback they started in.
 *
 * Unloading: dlclose unloads the library once every call has returned (never unload from
 * inside the callback). A live component is destroyed without saving, as by
 * Uninitialize(NULL), its access library closed and its threads ended; its classes and its
 * own message catalogue are taken out of the host's services. A later dlopen starts with no
 * component. Unsaved state is lost: call Uninitialize with the configuration first to keep
 * it. Answers not freed stay allocated (docs/protocol.md, "Unloading").
 *
 * Errors never leave these functions as exceptions: a failure is answered with an error
 * document (an element tagged "error", docs/protocol.md).
 */
#ifndef VORLAN_VORLAN_H
#define VORLAN_VORLAN_H

#include <stddef.h>

#include "vorlan/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host's event callback: takes an event, prompt or progress document and returns the
 * host's reply (NULL or a heap text freed by the component with array delete). */
typedef char* (*VorlanEventCallback)(const char* document);

/* A function that gives the host's data repository (opaque here). */
typedef void* (*VorlanDataRepositoryProvider)(void);

VORLAN_EXPORT void Initialize(const char* configuration);
VORLAN_EXPORT void Uninitialize(const char* configuration);
/* 1 while a component is live (after Initialize, before Uninitialize), else 0. */
VORLAN_EXPORT int IsInitialized(void);
VORLAN_EXPORT char* ExecuteXMLCommand(const char* command);
VORLAN_EXPORT char* SetCallback(VorlanEventCallback callback);
/* Hands the provider to the host services library (libvexcommon.so), which keeps it for the
 * host; the component itself never calls it. Needs no live component. */
VORLAN_EXPORT void SetDataRepositoryProvider(VorlanDataRepositoryProvider provider);
VORLAN_EXPORT void FreeLastExecuteXMLCommandResult(void);
VORLAN_EXPORT void FreeLastSetCallbackResult(void);
VORLAN_EXPORT void InitializeTCTranslator(const char* language);

/* A copy of text allocated the way callback replies must be (array new). */
VORLAN_EXPORT char* VorlanAllocReply(const char* text);

/* Library-loading helpers offered to hosts, thin wrappers of the dynamic loader; the
 * component does not use them itself.
 * OpenDynamicLib: dlopen(path, RTLD_LAZY); NULL on failure, the loader's reason then goes to
 *   the trace (shown with "debugEnabled"). GetFnAddress: dlsym(handle, name); NULL when the
 *   symbol is absent or handle or name is NULL. CloseDynamicLib: dlclose(handle), 0 on
 *   success; -1 for a NULL handle. */
VORLAN_EXPORT void* OpenDynamicLib(char* path);
VORLAN_EXPORT void* GetFnAddress(void* handle, char* name);
VORLAN_EXPORT int CloseDynamicLib(void* handle);

/* Facts a host may key on, one definition each, which the component itself uses.
 * VORLAN_DIAG_VERSION: the diagnostics version. getDiagVersion answers
 *   <diagVersion>VORLAN_DIAG_VERSION</diagVersion>, the failure marker file holds that line,
 *   and vex_version is "KqdiagsVersion " followed by it.
 * VORLAN_ERROR_DEVICE_NOT_FOUND, VORLAN_ERROR_TEST_NOT_FOUND: the errorCode of the error
 *   element when a command names a device the component does not hold, or a test the
 *   device does not have (the element's text is the name). Unlike operator texts, these
 *   two are never translated, so a host can tell a wrong name from a failure. */
#define VORLAN_DIAG_VERSION "8.2.0.3058A"
#define VORLAN_ERROR_DEVICE_NOT_FOUND "Device not found"
#define VORLAN_ERROR_TEST_NOT_FOUND "Test not found"

/* Further symbols the library exports under plain names, not declared here because their
 * types are C++ ones (a host that uses them is built with the same C++ library):
 * - GetLibName: std::string GetLibName(const char* path), the short name of a library path
 *   ("/usr/lib/libvorlan.so" gives "vorlan": the file part, without one leading "lib",
 *   cut at the first ".so").
 * - CreateTestComponentFailureLogFile: void (std::string& componentName), writes the
 *   failure marker file ./NAME.failure.version (docs/protocol.md, Configuration).
 * - the objects pTestComponent (the live component, NULL when none), the stacks
 *   executeXMLCommandResultStack and setCallbackResultStack (std::stack<char*>) behind the
 *   free functions, and vex_version (std::string "KqdiagsVersion " VORLAN_DIAG_VERSION).
 * A host only reads them; it never frees, pushes or pops through them.
 * Of the C++ symbols (mangled names) the library also exports, only the FRU parser class
 * KqFruParser is offered to hosts (its C interface is vorlan/fru_tool.h); the others are the
 * component's own classes, exported for its own tests, no interface, and they change without
 * notice. */

#ifdef __cplusplus
}
#endif

#endif /* VORLAN_VORLAN_H */
