// Answers the component's operator prompts (diagPrompt documents): from the --answers list
// when one was given, else from the operator on a terminal. The reply is
// <diagPromptReply value="..."/>; a prompt that cannot be answered gets no reply at all (the
// callback returns NULL), which the component reports as a prompt that was not answered, so
// a run never hangs and never reads silence as the first option.
#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "vex/xml_object.h"

// What Answer gives for a prompt without an answer: no reply.
inline constexpr const char kNoAnswerReply[] = "";

// Turns one answer into the reply's value: for a text prompt the text itself; otherwise an
// option number counted from 1 as the options are listed, or an option caption (case
// ignored; as shown, or untranslated), giving the option's position from 0. False (with the
// problem) when it names no option.
bool ResolveAnswer(const XmlObject& prompt, const std::string& answer, std::string& value,
                   std::string& problem);

// <diagPromptReply value="VALUE"/>
std::string PromptReply(const std::string& value);

class PromptAnswerer {
  public:
    // interactive: ask the operator (standard input is a terminal). Without answers and
    // without a terminal every prompt is answered with kNoAnswerReply.
    PromptAnswerer(bool hasAnswers, std::vector<std::string> answers, bool interactive,
                   const std::atomic<bool>* interrupted);

    std::string Answer(const XmlObject& prompt);
    // After a run: the answers given that no prompt took, said as a notice, so a test that
    // asks nothing (or fewer questions) is never taken to have used them.
    void TellUnused() const;

  private:
    struct GivenAnswer {
        int tryNumber;
        std::string prompt;
        std::string answer;  // the chosen option's caption, or the text given
    };

    std::string AskOperator(const XmlObject& prompt);
    void TellEarlierTry(int tryNumber) const;
    bool ReadLine(std::string& line);

    bool hasAnswers;
    std::deque<std::string> answers;
    bool interactive;
    const std::atomic<bool>* interrupted;
    std::vector<GivenAnswer> given;
};
