/*
 * Drives a ProcessingLog through the three Log_Messages states and checks what it leaves in a
 * recording view: 0 after RunInitialze, 1 once per item, and 2 after F_RunProcessing is cleared.
 * The fixture shares one TEnv, ManualClock and RecordingView with the log. Its helpers set the
 * item fields and raise the matching counter before each call, so a test only varies the order and
 * timing of events. summaryTail fixes the expected layout of the summary. FormatPlaceholders,
 * SummaryLines and the WriteSummary/WriteEnd pair are also called directly.
 */
#include "report/processing_log.h"

#include <gtest/gtest.h>

#include "tests/support/manual_clock.h"

namespace korv {
namespace {

// Records what the log shows, as the Reporting page would hold it.
class RecordingView : public LogView {
public:
    // Every appended line in order; clearLog empties it, which is how a second run is seen to
    // start from an empty log.
    std::vector<LogLine> lines;
    // Both start as "untouched" so a test can tell an explicitly empty progress text from one that
    // was never set.
    std::wstring progress = L"untouched", current = L"untouched";
    // Tests compare these counts, not timestamps, to check how often the log redraws, yields and
    // scrolls.
    int progressUpdates = 0, pumps = 0, scrolls = 0;

    void clearLog() override { lines.clear(); }
    void appendLine(const LogLine& line) override { lines.push_back(line); }
    void setProgress(const std::wstring& p, const std::wstring& c) override {
        progress = p;
        current = c;
        ++progressUpdates;
    }
    void scrollToEnd() override { ++scrolls; }
    void pump() override { ++pumps; }
    // Prints the time of day without zero padding, so 10:00:00 becomes "10:0:0"; every expected
    // start and end line depends on this form.
    std::wstring dateTimeText(const SystemTime& t) override {
        return std::to_wstring(t.hour) + L":" + std::to_wstring(t.minute) + L":" +
               std::to_wstring(t.second);
    }
};

class ProcessingLogTest : public ::testing::Test {
protected:
    ProcessingLogTest() {
        SystemTime start;
        start.year = 2024;
        start.month = 5;
        start.day = 6;
        start.hour = 10;
        // Only the hour is set among the time fields, and the expected start line "10:0:0" relies
        // on minute and second staying at zero.
        clock.setLocal(start);
        // The two selected paths that summaryTail expects to be listed after the counts.
        env.F_IntItems = {L"C:\\data\\a.txt", L"C:\\data\\Photos"};
    }
    void startRun() {
        // The start time is whatever the clock reads at this call, so clock.advance calls made
        // before startRun would move it.
        env.RunInitialze(clock);
        log.Log_Messages(0, env);
    }
    void item(const std::wstring& name, bool ok, bool file = true, TFailReason reason = {}) {
        env.F_LogName = name;
        env.F_LogSuccess = ok;
        env.F_LogReason = reason;
        // Picks one of four counters by outcome and kind. A successful folder raises
        // F_RunFOSuccess and a failed file raises F_RunFIFailed. The log reads these counters from
        // env, so each item call raises one before logging.
        uint32_t& counter = ok ? (file ? env.F_RunFISuccess : env.F_RunFOSuccess)
                               : (file ? env.F_RunFIFailed : env.F_RunFOFailed);
        ++counter;
        log.Log_Messages(1, env);
    }
    void endRun() {
        // Cleared before state 2 is logged; the WriteSummary test clears it by hand in the same
        // way.
        env.F_RunProcessing = false;
        log.Log_Messages(2, env);
    }

    // ResolveMessages(nullptr) gives the texts that every expected line below is written in.
    TMessages messages = ResolveMessages(nullptr);
    test::ManualClock clock;
    TEnv env;
    RecordingView view;
    // Declared last because members initialise in declaration order, so messages, clock and view
    // exist before the log that is built from them.
    ProcessingLog log{messages, clock, view};
};

// Expected lines from the blank after the last item through to the end line. counts holds files
// analysed, excluded, modified and failed, then the same four for folders; a true second field
// marks a bold line.
std::vector<LogLine> summaryTail(const std::wstring& headline,
                                 const std::vector<std::wstring>& counts,
                                 const std::wstring& endTime) {
    return {{L""},
            {headline, true},
            {L""},
            {counts[0] + L" file(s) analysed"},
            {counts[1] + L" file(s) excluded"},
            {counts[2] + L" file(s) modified"},
            {counts[3] + L" file(s) failed"},
            {L""},
            {counts[4] + L" folder(s) analysed"},
            {counts[5] + L" folder(s) excluded"},
            {counts[6] + L" folder(s) modified"},
            {counts[7] + L" folder(s) failed"},
            {L""},
            {L"Selected files and folders", true},
            {L""},
            {L"C:\\data\\a.txt"},
            {L"C:\\data\\Photos"},
            {L""},
            {L"Processing ended: " + endTime, true}};
}

TEST_F(ProcessingLogTest, CleanRunReadsExactlyAsSpecifiedWithBoldHeadlines) {
    startRun();
    clock.advance(1000);
    item(L"C:\\data\\a.txt", true);
    item(L"C:\\data\\Photos", true, false);
    env.F_RunFIExclude = 3;
    clock.advance(1000);
    endRun();

    // With no failures, only the start line and a blank come before the summary. Files analysed 4
    // is success 1 + failed 0 + excluded 3, and folders analysed 1 is the Photos success. The end
    // time 10:0:2 comes from the two 1000 ms advances.
    std::vector<LogLine> expected = {{L"Processing started: 10:0:0", true}, {L""}};
    for (const LogLine& l : summaryTail(
             L"Procesing summary:", {L"4", L"3", L"1", L"0", L"1", L"0", L"1", L"0"}, L"10:0:2"))
        expected.push_back(l);
    EXPECT_EQ(view.lines, expected);
    EXPECT_EQ(view.pumps, 2);  // once per listed path
    EXPECT_EQ(view.scrolls, 1);
    // The end of the run leaves both progress texts empty rather than at their last values.
    EXPECT_EQ(view.progress, L"");
    EXPECT_EQ(view.current, L"");
}

TEST_F(ProcessingLogTest, FailuresAreListedInOrderAndACancelledRunSaysSo) {
    startRun();
    // The reason follows the failure line in parentheses, when there is one.
    TFailReason denied;
    // Formats as the step name, then "error" with the code and the system text, all inside the
    // parentheses.
    denied.step = FailStep::Attributes;
    denied.systemError = 5;
    denied.systemText = L"Access is denied.";
    item(L"C:\\data\\a.txt", false, true, denied);
    item(L"C:\\data\\b.txt", true);
    // With an empty reason the failure line has no parentheses.
    item(L"C:\\data\\Photos", false, false);
    // Cancelling only extends the headline; the counts and paths are written as usual.
    env.F_RunCanceled = true;
    endRun();

    // Index 0 and 1 are the start line and its blank. Failures follow from index 2, and the
    // successful b.txt writes no line of its own.
    ASSERT_GE(view.lines.size(), 6u);
    EXPECT_EQ(view.lines[2],
              (LogLine{L"C:\\data\\a.txt failed (attributes: error 5, Access is denied.)", false}));
    EXPECT_EQ(view.lines[3], (LogLine{L"C:\\data\\Photos failed", false}));
    // Files analysed 2 is 1 success + 1 failure. Folders analysed 1 is the failed Photos. The end
    // time is still 10:0:0 because the clock never advanced.
    std::vector<LogLine> tail = summaryTail(L"Procesing summary: ( Aborted by user )",
                                            {L"2", L"0", L"1", L"1", L"1", L"0", L"0", L"1"},
                                            L"10:0:0");
    EXPECT_EQ(std::vector<LogLine>(view.lines.begin() + 4, view.lines.end()), tail);
}

TEST_F(ProcessingLogTest, APhotosNoteFollowsItsItemSucceededOrFailed) {
    startRun();
    // F_LogNote stays set across item calls until it is cleared, so it applies to both a.nef and
    // b.pef.
    env.F_LogNote = L"dates left unchanged: maker-note dates";
    item(L"C:\\raw\\a.nef", true);
    TFailReason signedFile;
    signedFile.step = FailStep::PhotoDate;
    item(L"C:\\raw\\b.pef", false, true, signedFile);
    env.F_LogNote.clear();
    item(L"C:\\raw\\c.dng", true);
    ASSERT_GE(view.lines.size(), 5u);
    // A success writes no line of its own, so a.nef is shown only by its note line.
    EXPECT_EQ(view.lines[2].text, L"C:\\raw\\a.nef: dates left unchanged: maker-note dates");
    // A step with no system error prints just the step name in the parentheses.
    EXPECT_EQ(view.lines[3].text, L"C:\\raw\\b.pef failed (photo date)");
    // After a failure, the note follows the failure line.
    EXPECT_EQ(view.lines[4].text, L"C:\\raw\\b.pef: dates left unchanged: maker-note dates");
    // c.dng succeeds with no note and adds nothing, which leaves five lines in all.
    EXPECT_EQ(view.lines.size(), 5u);
}

TEST_F(ProcessingLogTest, AnErrorThatEndedTheRunStandsBeforeTheEndLine) {
    startRun();
    item(L"C:\\data\\a.txt", true);
    env.F_RunProcessing = false;
    // WriteSummary writes through the selected paths; WriteEnd then places its text and a blank
    // before the end line, as the insert below builds.
    log.WriteSummary(env);
    log.WriteEnd(L"The run ended early: out of memory");

    std::vector<LogLine> tail = summaryTail(
        L"Procesing summary:", {L"1", L"0", L"1", L"0", L"0", L"0", L"0", L"0"}, L"10:0:0");
    // Inserted before the last element, the end line, so the message and a blank sit between the
    // paths' trailing blank and the end line.
    tail.insert(tail.end() - 1, {{L"The run ended early: out of memory"}, {L""}});
    EXPECT_EQ(std::vector<LogLine>(view.lines.begin() + 2, view.lines.end()), tail);
    // The view scrolls once, the same as at the end of a normal run.
    EXPECT_EQ(view.scrolls, 1);
}

TEST_F(ProcessingLogTest, ANewRunStartsFromAnEmptyLog) {
    startRun();
    item(L"C:\\x", false);
    endRun();
    startRun();
    // The first run's failure line is gone, because starting again cleared the view before writing
    // the new start line.
    EXPECT_EQ(view.lines, (std::vector<LogLine>{{L"Processing started: 10:0:0", true}, {L""}}));
}

TEST_F(ProcessingLogTest, ProgressShowsChangedCountsAtMostEvery250Ms) {
    startRun();
    // State 0 sets an empty progress text rather than leaving "untouched".
    EXPECT_EQ(view.progress, L"");
    // Counted from here, so the update made by the start itself is excluded.
    const int afterStart = view.progressUpdates;
    clock.advance(250);
    item(L"C:\\f1", true);
    EXPECT_EQ(view.progressUpdates, afterStart) << "250 ms is not more than 250 ms";
    clock.advance(1);
    // The counters are set by hand. The item call then raises F_RunFISuccess from 4 to 5. The text
    // shows that 5 and the folder count 2, and neither the 7 failures nor the 9 exclusions appear.
    env.F_RunFIFailed = 7;
    env.F_RunFIExclude = 9;
    env.F_RunFISuccess = 4;
    env.F_RunFOSuccess = 2;
    item(L"C:\\f5", true);
    EXPECT_EQ(view.progress, L"5 files processed / 2 folders processed");
    EXPECT_EQ(view.current, L"C:\\f5 processed");
    // This item comes only 100 ms after the update at 251 ms, so f6 is not shown.
    clock.advance(100);
    item(L"C:\\f6", true);
    EXPECT_EQ(view.current, L"C:\\f5 processed") << "the timer restarted at the last update";
}

TEST_F(ProcessingLogTest, UnknownStatesChangeNothing) {
    startRun();
    auto before = view.lines;
    // 3 and -1 are outside the three known states, and neither call writes or clears a line.
    log.Log_Messages(3, env);
    log.Log_Messages(-1, env);
    EXPECT_EQ(view.lines, before);
}

TEST_F(ProcessingLogTest, AnalysedTotalsDoNotWrapAt32Bits) {
    env.F_RunFISuccess = 4'000'000'000u;
    env.F_RunFIExclude = 1'000'000'000u;
    // Called with no run at all. Index 3 is files analysed, after a blank, the headline and a
    // blank. 4,000,000,000 + 1,000,000,000 is more than UINT32_MAX (4,294,967,295), so the sum has
    // to be formed in a wider type.
    std::vector<LogLine> lines = SummaryLines(messages, env);
    EXPECT_EQ(lines[3].text, L"5000000000 file(s) analysed");
}

TEST(FormatPlaceholders, FillsInOrderAndNeverInventsArguments) {
    struct Case {
        std::wstring format;
        std::wstring expected;
    } cases[] = {
        {L"%d files processed / %d folders processed", L"5 files processed / 2 folders processed"},
        {L"%d / %d / %d", L"5 / 2 / %d"},  // one placeholder too many stays literal
        {L"nothing to fill", L"nothing to fill"},
        {L"%s then %d", L"5 then 2"},  // kinds are not trusted either way
        {L"100%% of %d", L"100% of 5"},
        {L"trailing %", L"trailing %"},
        {L"%x %d", L"%x 5"},
    };
    // Each %d or %s takes the next argument in order, and %% becomes %. A trailing % and an
    // unknown %x stay as written and take no argument. Once the two arguments are used, further
    // placeholders stay literal.
    for (const Case& c : cases)
        EXPECT_EQ(FormatPlaceholders(c.format, {L"5", L"2"}), c.expected) << c.format;
}

}  // namespace
}  // namespace korv
