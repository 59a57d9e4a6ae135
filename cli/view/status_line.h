// A line on standard error that says what is running and is erased when it ends, so a
// slow step does not look like a hang. Only on a terminal that can redraw a line.
#pragma once

#include <string>

// Standard error is a terminal and TERM is not "dumb": redrawn lines (progress bar, status
// line) are wanted there and nowhere else.
bool RedrawnLinesWanted();

class StatusLine {
  public:
    StatusLine(bool shown, const std::string& text);
    ~StatusLine() { Clear(); }
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    void Clear();

  private:
    bool shown;
};
