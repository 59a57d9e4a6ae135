#include "session/prompt_answerer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "shell/notice.h"
#include "shell/translation.h"
#include "vex/strings.h"
#include "vex/translate.h"
#include "vex/xmldef.h"

namespace {

bool IsTextPrompt(const XmlObject& prompt) {
    return compare_nocase(prompt.GetAttributeValue(xmldef::type, ""), "text") == 0;
}

std::vector<std::string> OptionCaptions(const XmlObject& prompt) {
    std::vector<std::string> captions;
    for (const XmlObject* option : prompt.FindObjects(xmldef::option))
        captions.push_back(option->GetAttributeValue(xmldef::caption, ""));
    return captions;
}

// The component marks the prompts of a second or later try with " (try #N)", the word
// translated; 1 for a prompt without the mark.
int TryOfPrompt(const std::string& text) {
    static const std::regex kTryMark(R"( \([^()#]+ #([0-9]{1,4})\)$)");
    std::smatch match;
    if (std::regex_search(text, match, kTryMark))
        return std::stoi(match[1]);
    return 1;
}

bool IsNumber(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An answer names an option by its caption as shown or, in a translated run, by the
// caption's untranslated text, so a list of answers works in every language.
bool CaptionMatches(const std::string& caption, const std::string& answer) {
    if (compare_nocase(caption, answer) == 0)
        return true;
    for (const std::string& source : TranslationSources(caption))
        if (compare_nocase(source, answer) == 0)
            return true;
    return false;
}

}  // namespace

bool ResolveAnswer(const XmlObject& prompt, const std::string& answer, std::string& value,
                   std::string& problem) {
    if (IsTextPrompt(prompt)) {
        value = answer;
        return true;
    }
    const std::vector<std::string> captions = OptionCaptions(prompt);
    const std::string trimmed = StringParseUtility::Trim(answer, 0);
    if (captions.empty()) {
        // A prompt without options only waits for acknowledgement.
        value = "0";
        return true;
    }
    if (IsNumber(trimmed)) {
        unsigned long number = std::strtoul(trimmed.c_str(), nullptr, 10);
        if (number >= 1 && number <= captions.size()) {
            value = std::to_string(number - 1);
            return true;
        }
        problem =
            strprintf(Tr("no option %s (1 to %zu)").c_str(), trimmed.c_str(), captions.size());
        return false;
    }
    for (size_t i = 0; i < captions.size(); ++i) {
        if (CaptionMatches(captions[i], trimmed)) {
            value = std::to_string(i);
            return true;
        }
    }
    std::string known;
    for (const std::string& caption : captions)
        known += (known.empty() ? "" : ", ") + caption;
    problem = strprintf(Tr("no option named \"%s\"; the options are %s").c_str(), trimmed.c_str(),
                        known.c_str());
    return false;
}

std::string PromptReply(const std::string& value) {
    XmlObject reply;
    reply.SetTag("diagPromptReply");
    reply.SetAttribute(xmldef::value, value);
    return reply.GetXmlString();
}

PromptAnswerer::PromptAnswerer(bool hasAnswers, std::vector<std::string> givenAnswers,
                               bool interactive, const std::atomic<bool>* interrupted)
    : hasAnswers(hasAnswers),
      answers(givenAnswers.begin(), givenAnswers.end()),
      interactive(interactive),
      interrupted(interrupted) {}

std::string PromptAnswerer::Answer(const XmlObject& prompt) {
    if (!hasAnswers && interactive)
        return AskOperator(prompt);
    const std::string text = prompt.GetContent();
    const int tryNumber = TryOfPrompt(text);
    // Both make the run fail with "Prompt was not answered", which a reader would take for
    // the test's verdict: never hidden by --quiet.
    if (answers.empty()) {
        Warning(Tr("no answer left for prompt: %s\n").c_str(), text.c_str());
        if (tryNumber > 1)
            TellEarlierTry(tryNumber);
        return kNoAnswerReply;
    }
    std::string answer = answers.front();
    answers.pop_front();
    std::string value, problem;
    if (!ResolveAnswer(prompt, answer, value, problem)) {
        Warning(Tr("answer \"%s\" does not fit prompt: %s (%s)\n").c_str(), answer.c_str(),
                text.c_str(), problem.c_str());
        return kNoAnswerReply;
    }
    const std::vector<std::string> captions = OptionCaptions(prompt);
    const bool chosen = !IsTextPrompt(prompt) && !captions.empty();
    given.push_back({tryNumber, text, chosen ? captions[std::stoul(value)] : answer});
    return PromptReply(value);
}

// The component reports only the last try's failure; the answers that made the try before
// fail are what the operator needs to read the result.
void PromptAnswerer::TellEarlierTry(int tryNumber) const {
    Warning(Tr("the answers ran out on try %d; try %d did not pass with these answers:\n").c_str(),
            tryNumber, tryNumber - 1);
    for (const GivenAnswer& earlier : given)
        if (earlier.tryNumber == tryNumber - 1)
            std::fprintf(stderr, "  %s -> %s\n", earlier.prompt.c_str(), earlier.answer.c_str());
}

void PromptAnswerer::TellUnused() const {
    if (!hasAnswers || answers.empty())
        return;
    std::string unused;
    for (const std::string& answer : answers)
        unused += (unused.empty() ? "" : ", ") + answer;
    Notice(Tr("unused answers (no prompt asked for them): %s\n").c_str(), unused.c_str());
}

std::string PromptAnswerer::AskOperator(const XmlObject& prompt) {
    const std::string title = prompt.GetAttributeValue(xmldef::titleCaption, "");
    std::fprintf(stderr, "\n");
    if (!StringParseUtility::Trim(title, 0).empty())
        std::fprintf(stderr, "%s\n", title.c_str());
    std::fprintf(stderr, "%s\n", prompt.GetContent().c_str());
    const std::vector<std::string> captions = OptionCaptions(prompt);
    const bool textPrompt = IsTextPrompt(prompt);
    if (!textPrompt)
        for (size_t i = 0; i < captions.size(); ++i)
            std::fprintf(stderr, "  %zu) %s\n", i + 1, captions[i].c_str());

    while (true) {
        std::fputs(Tr(textPrompt         ? N_("text> ")
                      : captions.empty() ? N_("press Enter> ")
                                         : N_("choice> "))
                       .c_str(),
                   stderr);
        std::string line;
        if (!ReadLine(line)) {
            std::fputc('\n', stderr);  // ends the line the operator was typing on
            Warning("%s", Tr("prompt not answered\n").c_str());
            return kNoAnswerReply;
        }
        std::string value, problem;
        if (ResolveAnswer(prompt, line, value, problem))
            return PromptReply(value);
        Warning("%s\n", problem.c_str());
    }
}

// Reads one line from standard input with read(2), so that Ctrl-C (which interrupts the
// read) ends the wait instead of leaving the test blocked in its prompt.
bool PromptAnswerer::ReadLine(std::string& line) {
    line.clear();
    while (true) {
        char c;
        ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got == 1) {
            if (c == '\n')
                return true;
            line.push_back(c);
            continue;
        }
        if (got < 0 && errno == EINTR && !(interrupted && interrupted->load()))
            continue;
        return false;  // end of input or interrupted by Ctrl-C
    }
}
