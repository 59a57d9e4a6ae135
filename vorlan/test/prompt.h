// Operator prompts: Prompt builds, logs and sends a prompt document and returns the
// operator's answer from the host's reply; ConcurrentPrompt runs a prompt on its own thread;
// SuperLEDPrompt is the fixed device-picker table.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "component/lifetime_gate.h"
#include "component/test_component.h"
#include "util/thread.h"
#include "vorlan/export.h"

class Test;

class VORLAN_EXPORT Prompt {
  public:
    Prompt();
    virtual ~Prompt();
    virtual void WriteEventLog(const std::string& caption, const std::string& text);
    virtual std::string GetPromptResponse(const std::string& promptXml);

    void Set(std::string testName, std::string deviceName, std::string testCaption,
             std::string deviceCaption, int loop, int recordNum, bool superLed, bool blankTitle);
    std::string PromptUserText(const std::string& text, std::vector<std::string>& options,
                               const std::string& type, const std::string& width,
                               const std::string& height);
    const std::vector<std::string>& GetOptions() const { return options; }

  protected:
    std::string testName;
    std::string deviceName;
    std::string testCaption;
    std::string deviceCaption;
    int loop;
    int recordNum;
    bool superLed;
    bool blankTitle;
    std::vector<std::string> options;
};

// Joinable: the test that owns it waits for the thread before freeing it. Its thread calls the
// host's callback under the gate of the command that created it, so it never overlaps that
// command's other calls; the gate is shared, since the prompt may outlive the command. It
// holds a lease of that command until its prompt has ended, so Initialize and Uninitialize
// wait for it and commands sent from inside its callback pass them as the command's own.
class VORLAN_EXPORT ConcurrentPrompt : public Thread {
  public:
    // GetResult() before the operator has answered (or when the prompt failed).
    static constexpr int kNoAnswer = -1;

    // Takes the calling thread's callback gate and a lease of its command.
    ConcurrentPrompt(Test* test, const std::string& text, const std::vector<std::string>& options,
                     const std::string& type, const std::string& width, const std::string& height);
    // Waits for the prompt thread to end.
    ~ConcurrentPrompt() override;
    int run() override;
    int GetResult() const { return result.load(); }

  private:
    std::atomic<int> result;
    CallbackGate::Lock gate;
    LifetimeGate::Lease lease;
    Test* test;
    std::string text;
    std::vector<std::string> options;
    std::string type;
    std::string width;
    std::string height;
};

class VORLAN_EXPORT SuperLEDPrompt {
  public:
    SuperLEDPrompt();
    void getItems();
    std::vector<std::string> captions;
    std::vector<std::string> pictures;
    std::vector<std::string> hotkeys;
};
