// The running log of a run and its closing summary, free of windows: this
// decides every line (and which are bold) and the two progress texts; a view
// (the Reporting page) only shows them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "core/env.h"
#include "lang/messages.h"
#include "sys/clock.h"

namespace korv {

struct LogLine {
    std::wstring text;
    bool bold = false;
    bool operator==(const LogLine&) const = default;
};

// Where the log goes.
class LogView {
public:
    virtual ~LogView() = default;
    virtual void clearLog() = 0;
    virtual void appendLine(const LogLine& line) = 0;
    // The two progress labels; empty texts clear them.
    virtual void setProgress(const std::wstring& progress, const std::wstring& current) = 0;
    virtual void scrollToEnd() = 0;
    // Processes pending window messages (while long selections are listed).
    virtual void pump() = 0;
    // The local date and time as the log prints it (short date, long time).
    virtual std::wstring dateTimeText(const SystemTime& local) = 0;
};

// The log line of a failed item: its path, MSG_GLLogFail and, when known,
// the reason in parentheses ("C:\a.txt failed (attributes: error 5, ...)").
std::wstring FailureLine(const TMessages& messages, const TEnv& env);

// MSG_GLLogProgress with the changed file and folder counts.
std::wstring ProgressText(const TMessages& messages, uint32_t filesDone, uint32_t foldersDone);
// MSG_GLLogCurrent with the item's path.
std::wstring CurrentText(const TMessages& messages, const std::wstring& name);

// True when strictly more than 250 ms lie between `last` and `now`.
bool ProgressDue(TDateTime last, TDateTime now);

// The summary block written at the end of a run, from the empty line before
// the summary headline down to the empty line after "Selected files and
// folders"; the selected paths and the end line follow it.
std::vector<LogLine> SummaryLines(const TMessages& messages, const TEnv& env);

class ProcessingLog {
public:
    ProcessingLog(const TMessages& messages, Clock& clock, LogView& view)
        : messages_(messages), clock_(clock), view_(view) {}

    // 0: run start, 1: item processed, 2: run end; any other value does
    // nothing. Reads the run environment; writes only its F_RunMNTimer.
    void Log_Messages(int P_State, TEnv& env);

    // The run end in two steps, for a window that learns only after the
    // engine returned whether an error ended the run: the summary with the
    // selected paths, then the error (when there is one) and the end line,
    // so that the error stands before "Processing ended:". State 2 is the
    // two with no error.
    void WriteSummary(const TEnv& env);
    void WriteEnd(const std::wstring& runError);

private:
    std::wstring nowText();
    const TMessages& messages_;
    Clock& clock_;
    LogView& view_;
};

}  // namespace korv
