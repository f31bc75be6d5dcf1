/*
 * Turns run events into log lines and progress texts and hands them to a LogView. Log_Messages is
 * called with state 0 at run start, 1 after each item and 2 at run end. The progress labels are
 * throttled through env.F_RunMNTimer, which this code writes. The run end can also be driven as
 * WriteSummary followed by WriteEnd.
 */
#include "report/processing_log.h"

#include "engine/failure_reason.h"

namespace korv {

namespace {
// The minimum gap between progress updates; the gap must exceed it.
constexpr int64_t kProgressPauseMs = 250;

std::wstring count(uint32_t n) { return std::to_wstring(n); }
}  // namespace

// The reason comes from FailReasonText; when it is empty, no parentheses are added.
std::wstring FailureLine(const TMessages& messages, const TEnv& env) {
    std::wstring line = env.F_LogName + L" " + messages.MSG_GLLogFail;
    const std::wstring reason = FailReasonText(messages, env.F_LogReason);
    if (!reason.empty()) line += L" (" + reason + L")";
    return line;
}

// The two counts fill MSG_GLLogProgress's placeholders in the order files, then folders.
std::wstring ProgressText(const TMessages& messages, uint32_t filesDone, uint32_t foldersDone) {
    return FormatPlaceholders(messages.MSG_GLLogProgress, {count(filesDone), count(foldersDone)});
}

std::wstring CurrentText(const TMessages& messages, const std::wstring& name) {
    return FormatPlaceholders(messages.MSG_GLLogCurrent, {name});
}

bool ProgressDue(TDateTime last, TDateTime now) {
    int64_t a = 0, b = 0;
    // If either time cannot be converted, progress is shown rather than held back.
    if (!DateTimeToMs(last, a) || !DateTimeToMs(now, b)) return true;
    // For example, a last update at .000 and now at .251 give 251, so it is due; exactly 250 is
    // not. A now earlier than last gives a negative value, so it is not due.
    return b - a > kProgressPauseMs;
}

std::vector<LogLine> SummaryLines(const TMessages& m, const TEnv& env) {
    std::wstring headline = m.MSG_GLLogSummary;
    // A cancelled run keeps the headline and adds the aborted text after it.
    if (env.F_RunCanceled) headline += L" " + m.MSG_GLLogAborted;
    // Sums in 64 bits: three 32-bit counters cannot overflow them.
    const uint64_t filesAnalysed = uint64_t{env.F_RunFISuccess} + env.F_RunFIFailed +
                                   env.F_RunFIExclude;
    const uint64_t foldersAnalysed = uint64_t{env.F_RunFOSuccess} + env.F_RunFOFailed +
                                     env.F_RunFOExclude;
    // The layout is a blank line, a bold headline and a blank line, then the four file lines, a
    // blank line, the four folder lines, a blank line, a bold selected heading and a blank line.
    // The analysed count is the sum of excluded, changed and failed.
    return {
        {L""},
        {headline, true},
        {L""},
        {std::to_wstring(filesAnalysed) + L" " + m.MSG_GLLogFIAnalyse},
        {count(env.F_RunFIExclude) + L" " + m.MSG_GLLogFIExclude},
        {count(env.F_RunFISuccess) + L" " + m.MSG_GLLogFIModify},
        {count(env.F_RunFIFailed) + L" " + m.MSG_GLLogFIFail},
        {L""},
        {std::to_wstring(foldersAnalysed) + L" " + m.MSG_GLLogFOAnalyse},
        {count(env.F_RunFOExclude) + L" " + m.MSG_GLLogFOExclude},
        {count(env.F_RunFOSuccess) + L" " + m.MSG_GLLogFOModify},
        {count(env.F_RunFOFailed) + L" " + m.MSG_GLLogFOFail},
        {L""},
        {m.MSG_GLLogSelected, true},
        {L""},
    };
}

std::wstring ProcessingLog::nowText() { return view_.dateTimeText(clock_.localNow()); }

void ProcessingLog::Log_Messages(int P_State, TEnv& env) {
    switch (P_State) {
        case 0:
            // A new run empties the log and both progress labels before the bold start line.
            view_.clearLog();
            view_.setProgress(L"", L"");
            view_.appendLine({messages_.MSG_GLLogStart + L" " + nowText(), true});
            view_.appendLine({L""});
            return;
        case 1: {
            // Only a failed item gets a line of its own; successes appear only through the
            // progress counts.
            if (!env.F_LogSuccess) view_.appendLine({FailureLine(messages_, env)});
            // A note is written whether or not the item succeeded.
            if (!env.F_LogNote.empty()) view_.appendLine({env.F_LogName + L": " + env.F_LogNote});
            TDateTime now;
            // The timer moves only when the labels are refreshed, so the 250 ms are measured from
            // the last refresh, not from the last item.
            if (SystemTimeToDateTime(clock_.localNow(), now) &&
                ProgressDue(env.F_RunMNTimer, now)) {
                // Progress shows only the successful counts.
                view_.setProgress(ProgressText(messages_, env.F_RunFISuccess, env.F_RunFOSuccess),
                                  CurrentText(messages_, env.F_LogName));
                env.F_RunMNTimer = now;
            }
            return;
        }
        case 2:
            // State 2 is the end with no run error.
            WriteSummary(env);
            WriteEnd(L"");
            return;
        default: return;
    }
}

void ProcessingLog::WriteSummary(const TEnv& env) {
    for (const LogLine& line : SummaryLines(messages_, env)) view_.appendLine(line);
    for (const std::wstring& item : env.F_IntItems) {
        view_.appendLine({item});
        // Pumps after each selected path, so a long selection does not block the window while it
        // is listed.
        view_.pump();
    }
    // Clears the progress labels once the summary is written.
    view_.setProgress(L"", L"");
}

void ProcessingLog::WriteEnd(const std::wstring& runError) {
    view_.appendLine({L""});
    // An error gets its own line and a blank line, so it stands before the end line.
    if (!runError.empty()) {
        view_.appendLine({runError});
        view_.appendLine({L""});
    }
    view_.appendLine({messages_.MSG_GLLogEnd + L" " + nowText(), true});
    view_.scrollToEnd();
}

}  // namespace korv
