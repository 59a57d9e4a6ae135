// Test: the base of every test a device offers. Run owns the whole life cycle of one run
// (blocked check, run settings, setup, tries with retries, cleanup, state, progress events,
// result document); a derived test supplies DoRun and its parameters.
//
// Thread safety: Cancel() may be called from another thread while Run is in progress, and a
// concurrent prompt's thread changes the state text and reads the try number; the canceled
// flag and the try number are atomics and the state text is guarded by a lock. One test
// runs once at a time: a run request for a test that is already running is answered at once
// with a blocked result (AlreadyRunningResult) that touches nothing of the live run and
// sends no event. The running mark is not stored and not copied.
//
// Parameters: DeclareParameters() empties the parameter list and calls SetParameters(), so
// the list holds each parameter once however often the test is declared (at AddTest and at
// every run). A copy starts with an empty list: the original's list points at the
// original's parameter members, which a copy must not keep; a derived copy constructor that
// wants a ready catalogue entry calls DeclareParameters() itself.
#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "test/parameter_list.h"
#include "vex/errors.h"
#include "vex/persist.h"
#include "vex/timing.h"
#include "vex/xml_object.h"
#include "vorlan/export.h"

class Device;
class Prompt;
class ConcurrentPrompt;
class Thread;

class VORLAN_EXPORT Test : public Persistent {
  public:
    // The catalogue flags a derived test declares in its constructor (the others stay off).
    struct CatalogFlags {
        bool interactive = false;
        bool requiresMedia = false;
        bool requiresEquipment = false;
        bool requiresWindow = false;
        bool quick = false;
        bool complete = false;
        bool localOnly = false;
        bool singleThread = false;
        bool fieldtest = false;
    };

    Test();
    Test(const std::string& name, Device* device);
    // Copies every setting; the copy gets an empty output, no running prompts, a prompt
    // object of its own and an empty parameter list (see above).
    Test(const Test& other);
    Test& operator=(const Test&) = delete;
    // Waits for running concurrent prompts to end (a prompt still waiting for the operator
    // keeps the destructor waiting), then deletes them and the prompt object.
    ~Test() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

    virtual bool LocksDevice() { return false; }
    virtual bool IsBlocked();
    virtual std::string GetXmlString() const;
    // Builds and inserts the derived test's parameters; called through DeclareParameters.
    virtual void SetParameters() {}
    virtual void DoSetup(const XmlObject& command) {}
    virtual void DoCleanup(const XmlObject& command) {}
    virtual bool DoRun(const XmlObject& command) = 0;

    // Accessors.
    std::string GetName() const { return name; }
    std::string GetCaption() const { return caption; }
    std::string GetDescription() const { return description; }
    Device* GetDevice() const { return device; }
    // Re-homes the test (a copied device gives its copied tests to itself).
    void SetDevice(Device* owner) { device = owner; }
    int GetLoop() const { return loop; }
    int GetRecordNum() const { return recordNum; }
    int GetCurrentTry() const { return currentTry.load(); }
    int GetRetries() const { return retries; }
    int GetPercentComplete() const { return percentComplete; }
    int GetLastCpu() const { return lastCpu; }
    bool IsCanceled() const { return canceled.load(); }
    void Cancel() { canceled.store(true); }
    std::string GetStatus() const;
    void SetStatus(const std::string& state);
    void AddParameter(Parameter* parameter);
    // Empties the parameter list, then SetParameters().
    void DeclareParameters();
    ParameterList& GetParameterList() { return parameters; }
    void ClearOutput();
    std::ostream& Output() { return output; }
    const XmlObject& GetErrorObject() const { return errorObject; }
    bool IsSuperLedTest() const { return superLedTest; }
    bool IsInteractive() const { return interactive; }
    Prompt* GetPrompt() const { return prompt; }

    // Holds the test's running mark for its life, when the mark was free (Owned()).
    class RunClaim {
      public:
        explicit RunClaim(Test& test);
        ~RunClaim();
        RunClaim(const RunClaim&) = delete;
        RunClaim& operator=(const RunClaim&) = delete;
        bool Owned() const { return owned; }

      private:
        Test& test;
        bool owned;
    };
    bool IsRunning() const { return running.load(); }

    // Run and result operations. Run(command) claims the running mark itself; a caller that
    // must know before it does anything else (the device, before its events) claims first.
    std::string Run(XmlObject& command);
    std::string Run(XmlObject& command, const RunClaim& claim);
    // The blocked answer to a run request that arrives while this test runs: built from the
    // request and the test's fixed names only (state blocked, 0 %, empty output).
    std::string AlreadyRunningResult(const XmlObject& command) const;
    bool DirectDoRun(const XmlObject& command);
    XmlObject CreateEventObject(const std::string& tag) const;
    void SetProgress(unsigned int current, unsigned int total);
    void SetOperationCaption(const std::string& text);
    XmlObject GetTestResult();
    void Begin();
    std::string Block();
    std::string Pass();
    std::string Abort();
    std::string Fail();
    void SetErrorObject(VexError& error);
    std::string HandleError(std::string message);

    // Operator prompts.
    int PromptUser(const std::string& text, const std::string& button1,
                   const std::string& button2 = "", const std::string& button3 = "",
                   const std::string& button4 = "");
    int PromptUser(const std::string& text, std::vector<std::string>& options,
                   const std::string& type, const std::string& width, const std::string& height);
    std::string PromptUserText(const std::string& text, std::vector<std::string>& options,
                               const std::string& type, const std::string& width,
                               const std::string& height);
    Thread* ConcurrentPromptUser(const std::string& text, std::vector<std::string>& options,
                                 const std::string& type, const std::string& width,
                                 const std::string& height);
    Thread* startSuperLEDPrompt();
    // The super-LED caption the prompt's answer chose; empty before an answer or for an
    // answer outside the table.
    std::string SuperLEDResponseString(ConcurrentPrompt* prompt);
    // Deletes the current prompt object and installs the replacement, which the test owns
    // from then on (null installs a fresh default Prompt). Not while a concurrent prompt
    // of this test runs: it uses the prompt object.
    Prompt* SwitchPrompt(Prompt* replacement);

  protected:
    void SetCatalogFlags(const CatalogFlags& flags);

    std::string name;
    Device* device;
    // Read by a cancel request on another thread while a run sets them.
    std::atomic<int> loop;
    std::atomic<int> recordNum;
    std::atomic<bool> canceled;
    int retries;
    std::atomic<int> currentTry;
    std::string caption;
    std::string description;
    std::string status;
    int percentComplete;
    std::ostringstream output;
    XmlObject errorObject;
    std::string operationCaption;
    int lastCpu;
    bool interactive;
    bool requiresMedia;
    bool requiresEquipment;
    bool requiresWindow;
    bool quick;
    bool complete;
    bool localOnly;
    bool singleThread;
    bool fieldtest;
    bool destructive;
    bool runMeNow;
    bool romTest;
    int disableUITime;
    bool blankPromptTitle;
    std::string unavailable;
    Prompt* prompt;
    std::list<ConcurrentPrompt*> concurrentPrompts;
    ParameterList parameters;
    bool superLedTest;
    TickTimer timer;

  private:
    void SendProgressEvent();
    static XmlObject EventObject(const std::string& tag, const std::string* deviceName,
                                 const std::string& testName, int percent, const std::string& state,
                                 int loopNumber, int record, const std::string& operation);
    void RecordCpu();

    mutable std::mutex statusMutex;
    std::atomic<bool> running{false};
};
