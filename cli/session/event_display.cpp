/*
 * Routes each component document by its root tag and returns the reply text. Prompts go to the
 * answerer and only they can give a non-empty reply; updates feed the progress display; other
 * documents are printed when verbose. The flag barShown records that the cursor still stands on
 * the bar's line, so other output calls FinishProgress first.
 */
#include "session/event_display.h"

#include <cstdio>
#include <cstdlib>

#include "shell/notice.h"
#include "shell/translation.h"
#include "vex/errors.h"
#include "vex/xmldef.h"

namespace {
constexpr int kBarWidth = 30;
}

EventDisplay::EventDisplay(bool verbose, bool progressBar, PromptAnswerer answerer)
    : verbose(verbose), progressBar(progressBar), answerer(std::move(answerer)) {}

std::string EventDisplay::Handle(const std::string& document) {
    XmlObject element;
    try {
        element.Parse(document);
    } catch (const VexWarning& error) {
        FinishProgress();
        Warning(Tr("unreadable event (%s): %s\n").c_str(), error.what().c_str(), document.c_str());
        return "";
    }
    const std::string& tag = element.GetTag();
    if (tag == xmldef::diagPrompt) {
        FinishProgress();
        return answerer.Answer(element);
    }
    if (tag == xmldef::diagUpdate) {
        // Called before ShowProgress drops repeats, so an update that changes nothing on the
        // screen still reaches the listener.
        if (progressSeen)
            progressSeen();
        ShowProgress(element);
    } else if (verbose) {
        ShowEvent(element);
    }
    return "";
}

void EventDisplay::ShowProgress(const XmlObject& update) {
    const std::string percentText = update.GetAttributeValue(xmldef::percentComplete, "0");
    const std::string caption = update.GetAttributeValue(xmldef::OperationCaption, "");
    const std::string state = update.GetAttributeValue(xmldef::currentState, "");
    // Percent, caption and state together decide whether anything changed; a repeat of all three
    // prints nothing.
    const std::string what = percentText + "|" + caption + "|" + state;
    if (what == lastProgress)
        return;
    lastProgress = what;

    long percent = std::strtol(percentText.c_str(), nullptr, 10);
    if (progressBar) {
        long clamped = percent < 0 ? 0 : percent > 100 ? 100 : percent;
        // Integer division rounds down: 50 percent fills 15 of the 30 places, 99 percent fills 29.
        // The clamp above keeps both string lengths from going negative.
        int filled = static_cast<int>(clamped * kBarWidth / 100);
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(kBarWidth - filled), '-');
        // \r and erase-line redraw the bar in place.
        std::fprintf(stderr, "\r\033[K[%s] %3ld%% %s", bar.c_str(), percent,
                     caption.empty() ? state.c_str() : caption.c_str());
        std::fflush(stderr);
        barShown = true;
    } else if (verbose) {
        std::fprintf(stderr, Tr("progress: %ld%%%s%s%s%s\n").c_str(), percent,
                     state.empty() ? "" : " ", state.c_str(), caption.empty() ? "" : " - ",
                     caption.c_str());
    }
}

void EventDisplay::ShowEvent(const XmlObject& event) {
    FinishProgress();
    if (event.GetTag() == xmldef::diagEvent) {
        const std::string description = event.GetAttributeValue(xmldef::description, "");
        std::fprintf(stderr, Tr("event: %s%s%s\n").c_str(),
                     event.GetAttributeValue(xmldef::caption, "").c_str(),
                     description.empty() ? "" : ": ", description.c_str());
    } else {
        std::fprintf(stderr, Tr("event: %s\n").c_str(), event.GetXmlString().c_str());
    }
}

// Does nothing when no bar is open, so it can be called before any output and more than once.
void EventDisplay::FinishProgress() {
    if (!barShown)
        return;
    std::fprintf(stderr, "\n");
    barShown = false;
}
