// What vexhost does with each document the component sends to its callback: events are
// printed with -v, progress drives a bar on a terminal (a plain line per change with -v
// otherwise), prompts go to the PromptAnswerer. All output goes to standard error, so the
// answer on standard output stays clean.
#pragma once

#include <functional>
#include <string>

#include "session/prompt_answerer.h"

class EventDisplay {
  public:
    EventDisplay(bool verbose, bool progressBar, PromptAnswerer answerer);

    // The callback's reply ("" for none).
    std::string Handle(const std::string& document);
    // Ends the progress bar's line, before other output.
    void FinishProgress();
    // After a run: the --answers no prompt took (PromptAnswerer::TellUnused).
    void TellUnusedAnswers() const { answerer.TellUnused(); }
    // Called for each progress update from now on (null: no longer); under the lock that
    // serialises Handle.
    void OnProgress(std::function<void()> seen) { progressSeen = std::move(seen); }

  private:
    void ShowProgress(const XmlObject& update);
    void ShowEvent(const XmlObject& event);

    bool verbose;
    bool progressBar;
    bool barShown = false;
    std::string lastProgress;
    PromptAnswerer answerer;
    std::function<void()> progressSeen;
};
