// Test: the base of every test a device offers. Run owns the whole life cycle of one run
// (blocked check, run settings, setup, tries with retries, cleanup, state, progress events,
// result document); a derived test supplies DoRun and its parameters.
//
// Thread safety: Cancel() may be called from another thread while Run is in progress, and a
// concurrent prompt's thread changes the state text; the canceled flag is an atomic and the
// state text is guarded by a lock.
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
    Test();
    Test(const std::string& name, Device* device);
    Test(const Test& other);
    Test& operator=(const Test&) = delete;
    // Waits for running concurrent prompts to end, then deletes them and the prompt object.
    ~Test() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

    virtual bool LocksDevice() { return false; }
    virtual bool IsBlocked();
    virtual std::string GetXmlString() const;
    virtual void SetParameters() {}
    virtual void DoSetup(const XmlObject& command) {}
    virtual void DoCleanup(const XmlObject& command) {}
    virtual bool DoRun(const XmlObject& command) = 0;

    // Accessors.
    std::string GetName() const { return name; }
    std::string GetCaption() const { return caption; }
    std::string GetDescription() const { return description; }
    Device* GetDevice() const { return device; }
    int GetLoop() const { return loop; }
    int GetRecordNum() const { return recordNum; }
    int GetCurrentTry() const { return currentTry; }
    int GetRetries() const { return retries; }
    int GetPercentComplete() const { return percentComplete; }
    int GetLastCpu() const { return lastCpu; }
    bool IsCanceled() const { return canceled.load(); }
    void Cancel() { canceled.store(true); }
    std::string GetStatus() const;
    void SetStatus(const std::string& state);
    void AddParameter(Parameter* parameter);
    ParameterList& GetParameterList() { return parameters; }
    void ClearOutput();
    std::ostream& Output() { return output; }
    const XmlObject& GetErrorObject() const { return errorObject; }
    bool IsSuperLedTest() const { return superLedTest; }
    bool IsInteractive() const { return interactive; }
    Prompt* GetPrompt() const { return prompt; }

    // Run and result operations.
    std::string Run(XmlObject& command);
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
    std::string SuperLEDResponseString(ConcurrentPrompt* prompt);
    Prompt* SwitchPrompt(Prompt* replacement);

protected:
    std::string name;
    Device* device;
    int loop;
    int recordNum;
    std::atomic<bool> canceled;
    int retries;
    int currentTry;
    std::string caption;
    std::string description;
    std::string status;
    int percentComplete;
    std::ostringstream output;
    size_t outputEnd = 0;  // furthest position ever written to output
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
    mutable std::mutex statusMutex;
};
