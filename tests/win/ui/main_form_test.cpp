// The main window, created for real in this process, fed hand-over strings
// and driven by component name. The engine is scripted where a test needs
// failures or a cancel at a given item; one test runs the real engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "box_answerer.h"
#include "core/data.h"
#include "core/handover_event.h"
#include "engine/process.h"
#include "lang/catalogue.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_platform.h"
#include "tests/support/manual_clock.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/main_form.h"
#include "ui/message_box.h"
#include "ui/message_pump.h"

namespace korv::ui {
namespace {

namespace fs = std::filesystem;

// Registry roots the form's settings live under; SetUp and TearDown delete the whole root tree, so
// no test sees settings stored by another. Both storeSetting and written reach the values through
// kKeys.globalSettings().
const ConfigKeys kKeys{.root = L"Software\\KorvaneTest\\MainForm",
                       .legacy = L"Software\\KorvaneTest\\Legacy"};

// A photo date source that gives a default-constructed reading for every path, so neither the
// window nor the real engine gets a photo date from any file.
class NoPhotos final : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

// One item of a scripted run.
struct Step {
    // The defaults make a bare name a successful file item with no clock movement and no pump
    // action. For example, {L"C:\\d", false, false} is a failed folder item.
    Step(std::wstring n, bool ok = true, bool isFile = true, uint64_t ms = 0,
         std::function<void()> pump = {})
        : name(std::move(n)),
          success(ok),
          file(isFile),
          advanceMs(ms),
          duringPump(std::move(pump)) {}
    std::wstring name;
    // Chooses between the Success and Failed counters in runScript.
    bool success;
    // Chooses between the file (FI) counters and the folder (FO) counters in runScript.
    bool file;
    uint64_t advanceMs;                // the clock moves on before the item
    std::function<void()> duringPump;  // runs inside the pump before the item
};

class MainFormTest : public ::testing::Test {
protected:
    // Each test starts from the same state: no stored settings, a temp folder holding two one-byte
    // files and an empty "Sub" folder, and the manual clock at a fixed local time.
    void SetUp() override {
        win32.registry.deleteTree(kKeys.root);
        folder = fs::temp_directory_path() / L"korv-main-form";
        // Removing before creating means files left by an aborted earlier run cannot change what
        // the selection finds.
        fs::remove_all(folder);
        fs::create_directories(folder / L"Sub");
        // The temporary stream writes its byte and closes at the end of the statement, before any
        // test reads the folder.
        for (const wchar_t* name : {L"a.txt", L"b.txt"}) std::ofstream(folder / name) << "x";
        SystemTime start;
        start.year = 2024;
        start.month = 5;
        start.day = 6;
        start.hour = 10;
        // The platform handed to the window reads this manual clock, so the run's timing only
        // moves when a Step advances it.
        manualClock.setLocal(start);
    }
    void TearDown() override {
        // The window goes first because its context was built from *data. The observer is cleared
        // so a later box cannot reach a lambda that captured this test's locals.
        window.reset();
        data.reset();
        SetMessageBoxObserver(nullptr);
        win32.registry.deleteTree(kKeys.root);
        fs::remove_all(folder);
    }

    std::wstring path(const wchar_t* name) const { return (folder / name).wstring(); }
    // A hand-over string is a leading "0|" followed by paths, each ending in "|". This one selects
    // a single file, which hides the folder tab.
    std::wstring filesOnly() const { return L"0|" + path(L"a.txt") + L"|"; }
    std::wstring twoFilesAndFolder() const {
        // Two files plus the "Sub" folder. The tests show that this selection makes the folder tab
        // visible and marks the options as changed at once.
        return L"0|" + path(L"a.txt") + L"|" + path(L"b.txt") + L"|" + path(L"Sub") + L"|";
    }

    // Creates the window the way the program does, in command-line mode
    // unless a test says otherwise.
    void open(const std::wstring& handover, StartMode mode = StartMode::CommandLine,
              unsigned timeoutMs = 15000) {
        // A fresh TData is made on every open, so tests that reopen the window in a loop never
        // carry run counters or settings over.
        data = std::make_unique<TData>(win32.registry, L"fo", L"fi", kKeys);
        MainFormContext context{platform, *data};
        context.catalogue = catalogue.get();
        context.photo = &photos;
        context.mode = mode;
        context.commandLine = handover;
        context.handOverTimeoutMs = timeoutMs;
        // Every run is counted before dispatch. Scripted runs return a default RunOutcome; only
        // runReal returns what the engine reports.
        context.runProcess = [this](TData& d, korv::RunListener& listener) {
            ++runs;
            if (realEngine) return runReal(d, listener);
            runScript(d.F_Env, listener);
            return RunOutcome{};
        };
        context.showReport = [this] { ++reportShown; };
        context.exportReport = [this] { ++exported; };
        context.terminate = [this] { ++terminated; };
        // Lets a test edit the context, for example clearing callbacks, after the defaults are set
        // and before the window is built.
        if (adjustContext) adjustContext(context);
        window = std::make_unique<TMN_Form>(std::move(context));
        // A fatal assertion here only returns from open. The calling test goes on and fails on its
        // next use of window.
        ASSERT_TRUE(window->Create());
        window->Show();
    }

    // Mirrors the listener protocol: Log_Messages(0) once at the start, then Log_Messages(1) after
    // each item once env holds its name, result and counters, then Log_Messages(2) after
    // F_RunProcessing is cleared.
    void runScript(TEnv& env, korv::RunListener& listener) {
        // Throws before anything is initialised or logged. The failing-run test expects exactly
        // this text as the last log line.
        if (throwInRun) throw std::runtime_error("mask \"[\" is malformed");
        env.RunInitialze(manualClock);
        listener.Log_Messages(0);
        for (const Step& step : script) {
            // What the user does while the run pumps messages.
            if (step.duringPump) step.duringPump();
            // Posted messages are handled before the cancel check. A Cancel posted in step n's
            // duringPump therefore stops the run before step n is counted. In the cancel test,
            // a.txt and Sub are counted and b.txt is not, which gives "1 file(s) analysed".
            ProcessMessages();
            if (env.F_RunCanceled) break;
            // The clock moves before the item is logged. The progress test uses 100, then 200,
            // then 10 ms to land on each side of the label's timing.
            manualClock.advance(step.advanceMs);
            env.LogInitialize();
            env.F_LogName = step.name;
            env.F_LogSuccess = step.success;
            // Picks one of four counters. A failed folder step increments F_RunFOFailed; a
            // successful file step increments F_RunFISuccess.
            ++(step.success ? (step.file ? env.F_RunFISuccess : env.F_RunFOSuccess)
                            : (step.file ? env.F_RunFIFailed : env.F_RunFOFailed));
            listener.Log_Messages(1);
            // Runs after the listener has handled the item, so it sees the window as it stands
            // between items.
            if (afterItem) afterItem();
        }
        env.F_RunProcessing = false;
        listener.Log_Messages(2);
    }

    RunOutcome runReal(TData& d, korv::RunListener& listener) {
        ProcessServices services{win32.fs,   win32.tz, win32.clock, win32.random,
                                 dateFormat, photos,   nullptr};
        // ProcessMessages is passed as the pump, so clicks and closes still reach the window while
        // the real engine walks the selection.
        TProcess process(d.F_FI, d.F_FO, d.F_Env, services, {&listener}, ProcessMessages);
        return process.Execute();
    }

    template <typename T>
    T& get(const wchar_t* name) {
        // Looks a component up by its name on the form and returns it as the requested control
        // type.
        return window->form().get<T>(name);
    }
    TEnv& env() { return data->F_Env; }
    std::vector<std::wstring> logLines() { return get<RichEdit>(L"RS_Log").lines(); }
    // Reading the configuration stamps its version; only closing writes the
    // window position.
    bool written() {
        // Keyed on PosMN because, as noted above, only closing writes it. Loading alone leaves
        // this false, as the closing test checks before it closes.
        return win32.registry.readValue(kKeys.globalSettings(), L"PosMN").has_value();
    }
    void storeSetting(const wchar_t* name, const RegValue& value) {
        win32.registry.writeValue(kKeys.globalSettings(), name, value);
    }
    std::wstring caption() { return window->form().caption(); }
    // A click that arrives as a message, to be handled by the run's pump.
    void postClick(const wchar_t* name) {
        HWND button = get<Button>(name).hwnd();
        // Builds a button notification: the control ID in the low word, BN_CLICKED in the high
        // word and the button's handle as lParam. Posting rather than sending leaves it queued
        // until a pump dispatches it, such as the one inside a run.
        PostMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
    }
    // Fails the calling helper if the click reports false, as it does for a disabled control
    // during a run.
    void tickSimulate() { ASSERT_TRUE(get<CheckBox>(L"MN_Simulate").click()); }
    // Any option change: the simulation switch ticked and unticked.
    void changeAnOption() {
        tickSimulate();
        // The second click restores F_RunSimulate, but the first test shows Apply stays enabled,
        // so the pair leaves only the "changed" mark behind.
        tickSimulate();
    }

    Win32Platform win32;
    korv::test::ManualClock manualClock;
    // The platform uses manualClock while its other services are the real Win32 ones. This is why
    // time in the window advances only under a script's control.
    Platform platform{win32.fs, win32.tz, win32.registry, manualClock, win32.random};
    Win32DateFormat dateFormat;
    NoPhotos photos;
    // Stays null unless a test installs a catalogue before open.
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<TData> data;
    std::unique_ptr<TMN_Form> window;
    fs::path folder;

    // Read by runScript at run time, so a test may replace it between two clicks on Apply.
    std::vector<Step> script;
    std::function<void()> afterItem;
    std::function<void(MainFormContext&)> adjustContext;
    bool realEngine = false;
    bool throwInRun = false;
    // Counters that the context callbacks bump. Only the table-driven test resets them between
    // cases.
    int runs = 0, reportShown = 0, exported = 0, terminated = 0;
};

TEST_F(MainFormTest, OpensOnTheSelectionWithCommandsDisabledUntilAChange) {
    // Stored before open so the window loads this value when it reads the configuration.
    storeSetting(L"OtherOK", RegValue::dword(0));
    open(filesOnly());
    // Finding the window by its class name shows a real top-level window was registered and
    // created in this process.
    EXPECT_EQ(FindWindowW(L"TMN_Form", nullptr), window->Handle());
    EXPECT_EQ(caption(), L"Korvane 8");
    EXPECT_FALSE(get<Button>(L"MN_ButOK").enabled());
    EXPECT_FALSE(get<Button>(L"MN_ButApply").enabled());
    // With nothing changed, OK is disabled; clicking it reports false and starts no run.
    EXPECT_FALSE(get<Button>(L"MN_ButOK").click());
    EXPECT_EQ(runs, 0);
    // Only files: the Folder Properties tab is gone and File Properties is active.
    EXPECT_FALSE(get<TabPage>(L"MN_TSFolder").tabVisible());
    EXPECT_EQ(get<TabControl>(L"MN_Selector").activePage(), &get<TabPage>(L"MN_TSFile"));

    tickSimulate();
    EXPECT_EQ(caption(), L"Korvane 8 - SIMULATION");
    EXPECT_TRUE(env().F_RunSimulate);
    EXPECT_TRUE(get<Button>(L"MN_ButOK").enabled());
    EXPECT_TRUE(get<Button>(L"MN_ButApply").enabled());
    tickSimulate();
    EXPECT_EQ(caption(), L"Korvane 8");
    EXPECT_FALSE(env().F_RunSimulate);
    // Both ticks count as changes, so Apply stays enabled even though simulation ended up back
    // off.
    EXPECT_TRUE(get<Button>(L"MN_ButApply").enabled()) << "unticking is a change too";
}

TEST_F(MainFormTest, SeveralItemsSelectedMarkTheOptionsChangedAndShowTheFolderPage) {
    open(twoFilesAndFolder());
    EXPECT_TRUE(get<TabPage>(L"MN_TSFolder").tabVisible());
    EXPECT_EQ(get<TabControl>(L"MN_Selector").activePage(), &get<TabPage>(L"MN_TSFolder"));
    // With several items selected, OK is enabled with no user change at all.
    EXPECT_TRUE(get<Button>(L"MN_ButOK").enabled());
}

TEST_F(MainFormTest, OkAsksFirstAndCancelLeavesEverythingAsItWas) {
    std::vector<std::wstring> asked;
    // Records only question boxes, so the expectation below checks that exactly one question was
    // asked.
    SetMessageBoxObserver([&](const std::wstring& text, bool question) {
        if (question) asked.push_back(text);
    });
    open(filesOnly());
    changeAnOption();
    {
        // The answerer replies IDCANCEL to the box raised by the click. Its scope ends before the
        // assertions so no later box is answered by it.
        test::BoxAnswerer answer(IDCANCEL);
        get<Button>(L"MN_ButOK").click();
        EXPECT_EQ(answer.answered(), 1);
    }
    EXPECT_EQ(asked, std::vector<std::wstring>{L"Do you really want to apply the changes ?"});
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(window->Closed());
    EXPECT_TRUE(get<Button>(L"MN_ButOK").enabled());
    EXPECT_TRUE(get<Button>(L"MN_ButApply").enabled());

    // Apply never asks; a simulated OK does not either.
    get<Button>(L"MN_ButApply").click();
    EXPECT_EQ(runs, 1);
    // This turns simulation on, so the OK that follows is a simulated one.
    tickSimulate();
    get<Button>(L"MN_ButOK").click();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(asked.size(), 1u);

    // Simulation goes off again, so this OK is real and asks again; IDYES lets the third run
    // start.
    tickSimulate();
    {
        test::BoxAnswerer answer(IDYES);
        get<Button>(L"MN_ButOK").click();
    }
    EXPECT_EQ(runs, 3);
}

TEST_F(MainFormTest, OkClosesOnlyAfterACleanRealRunWhenTheSummaryNeedNotShow) {
    struct Case {
        const char* what;
        std::vector<Step> script;
        bool simulate, alwaysShow, cancelInRun;
        bool closes;
    } cases[] = {
        {"clean run", {{L"C:\\a.txt"}}, false, false, false, true},
        {"a file failed", {{L"C:\\a.txt", false}}, false, false, false, false},
        {"a folder failed", {{L"C:\\d", false, false}}, false, false, false, false},
        {"summary always shown", {{L"C:\\a.txt"}}, false, true, false, false},
        {"simulation", {{L"C:\\a.txt"}}, true, false, false, false},
        {"cancelled", {{L"C:\\a.txt"}, {L"C:\\b.txt"}}, false, false, true, false},
    };
    // Each case has its own window and its own registry state. A window closes only in the clean,
    // real run where the summary need not be shown.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case that closed wrote PosMN; without this wipe, written() would be true for
        // every case after it.
        win32.registry.deleteTree(kKeys.root);
        storeSetting(L"OtherOK", RegValue::dword(0));
        storeSetting(L"OtherShow", RegValue::dword(c.alwaysShow ? 1 : 0));
        script = c.script;
        // The cancel is posted during the second item's pump, so b.txt is never counted and the
        // run ends as aborted.
        if (c.cancelInRun) script[1].duringPump = [this] { postClick(L"MN_ButCancel"); };
        reportShown = terminated = 0;
        open(filesOnly());
        if (c.simulate)
            tickSimulate();
        else
            changeAnOption();
        get<Button>(L"MN_ButOK").click();
        EXPECT_EQ(window->Closed(), c.closes);
        EXPECT_EQ(terminated, c.closes ? 1 : 0);
        EXPECT_EQ(written(), c.closes);
        // Only the simulated case asks for the report window, whether or not the run was clean.
        EXPECT_EQ(reportShown, c.simulate ? 1 : 0);
        if (!c.closes) {
            EXPECT_EQ(get<TabControl>(L"MN_Selector").activePage(),
                      &get<TabPage>(L"MN_TSReporting"));
            EXPECT_FALSE(get<Button>(L"MN_ButOK").enabled()) << "nothing changed since the run";
        }
        // Destroys the window before the next case's open builds another, while data still exists.
        window.reset();
    }
}

TEST_F(MainFormTest, CleanRunLogReadsExactlyWithBoldHeadlines) {
    open(twoFilesAndFolder());
    script = {{path(L"a.txt")}, {path(L"b.txt")}, {path(L"Sub"), true, false}};
    get<Button>(L"MN_ButApply").click();

    std::vector<std::wstring> lines = logLines();
    // One start stamp, 20 fixed lines and one end stamp make 22 lines. The stamps hold the clock's
    // time, so only their prefixes are compared.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0].rfind(L"Processing started: ", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), std::wstring(L"Processing started: ").size());
    std::vector<std::wstring> rest(lines.begin() + 1, lines.end() - 1);
    std::vector<std::wstring> expected = {L"",
                                          L"",
                                          L"Procesing summary:",
                                          L"",
                                          L"2 file(s) analysed",
                                          L"0 file(s) excluded",
                                          L"2 file(s) modified",
                                          L"0 file(s) failed",
                                          L"",
                                          L"1 folder(s) analysed",
                                          L"0 folder(s) excluded",
                                          L"1 folder(s) modified",
                                          L"0 folder(s) failed",
                                          L"",
                                          L"Selected files and folders",
                                          L"",
                                          path(L"a.txt"),
                                          path(L"b.txt"),
                                          path(L"Sub"),
                                          L""};
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(lines.back().rfind(L"Processing ended: ", 0), 0u) << lines.back();

    RichEdit& log = get<RichEdit>(L"RS_Log");
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        bool headline = i == 0 || i == 3 || i == 15 || i == 21;
        EXPECT_EQ(log.lineBold(i), headline)
            << "line " << i << ": " << lines[static_cast<size_t>(i)];
    }
    EXPECT_TRUE(get<Button>(L"RS_ButExport").enabled());
}

TEST_F(MainFormTest, FailuresAndCancelAppearInTheLogAndApplyAgainStartsAFreshLog) {
    open(twoFilesAndFolder());
    script = {{path(L"a.txt"), false},
              {path(L"Sub"), false, false},
              {path(L"b.txt"), true, true, 0, [this] { postClick(L"MN_ButCancel"); }}};
    get<Button>(L"MN_ButApply").click();
    EXPECT_FALSE(window->Closed()) << "Cancel during a run only cancels it";
    EXPECT_TRUE(env().F_RunCanceled);
    std::vector<std::wstring> lines = logLines();
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[2], path(L"a.txt") + L" failed");
    EXPECT_EQ(lines[3], path(L"Sub") + L" failed");
    EXPECT_EQ(lines[5], L"Procesing summary: ( Aborted by user )");
    EXPECT_EQ(lines[7], L"1 file(s) analysed");

    script = {{path(L"a.txt")}};
    // A change is needed first, because after a run OK and Apply are disabled until something
    // changes.
    changeAnOption();
    get<Button>(L"MN_ButApply").click();
    lines = logLines();
    // Exactly one start line shows that the second run cleared the log instead of appending to it.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::wstring& l) { return l.rfind(L"Processing started", 0) == 0; }),
        1);
    EXPECT_EQ(lines[3], L"Procesing summary:");
}

TEST_F(MainFormTest, ProgressLabelsShowDuringTheRunOnly) {
    open(twoFilesAndFolder());
    Label& progress = get<Label>(L"RS_Progress");
    Label& current = get<Label>(L"RS_Current");
    std::vector<std::wstring> seen;
    std::vector<bool> visibleDuring;
    // Samples the labels after each item; 100 + 200 puts the second sample at 300 ms, and the
    // third comes 10 ms later.
    afterItem = [&] {
        seen.push_back(progress.caption());
        visibleDuring.push_back(progress.visible() && current.visible());
    };
    script = {{L"C:\\x\\a.txt", true, true, 100},
              {L"C:\\x\\b.txt", true, true, 200},
              {L"C:\\x\\d", true, false, 10}};
    get<Button>(L"MN_ButApply").click();
    // 100 ms: too early; 300 ms: shown with the changed counts; 10 ms later: unchanged.
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"", L"2 files processed / 0 folders processed",
                                               L"2 files processed / 0 folders processed"}));
    EXPECT_EQ(visibleDuring, (std::vector<bool>{true, true, true}));
    // After the run, both labels are hidden and emptied again.
    EXPECT_FALSE(progress.visible());
    EXPECT_FALSE(current.visible());
    EXPECT_EQ(progress.caption(), L"");
    EXPECT_EQ(current.caption(), L"");
}

TEST_F(MainFormTest, DetailedLoggingActsAtOnceDuringARunAndIsNoChangeWhenIdle) {
    storeSetting(L"OtherDetail", RegValue::dword(0));
    open(filesOnly());
    CheckBox& detail = get<CheckBox>(L"RS_OtherDetail");
    EXPECT_FALSE(detail.checked());
    EXPECT_EQ(detail.hint(), L"Can be enabled/disabled at any time during processing.");
    // While idle, ticking detail is not an option change: Apply stays disabled and the setting is
    // not stored.
    detail.click();
    EXPECT_FALSE(get<Button>(L"MN_ButApply").enabled());
    EXPECT_FALSE(data->F_Settings.F_OtherDetail) << "reaches the settings only when stored";

    detail.click();  // off again
    changeAnOption();
    bool duringRun = false, simulateEnabledDuringRun = true;
    // Inside the run's pump the same click takes effect at once. The Simulate box, however, is
    // disabled until the run ends.
    script = {{L"C:\\a.txt", true, true, 0, [&] {
                   simulateEnabledDuringRun = get<CheckBox>(L"MN_Simulate").enabled();
                   EXPECT_TRUE(detail.click());
                   duringRun = data->F_Settings.F_OtherDetail;
               }}};
    get<Button>(L"MN_ButApply").click();
    EXPECT_TRUE(duringRun);
    EXPECT_FALSE(simulateEnabledDuringRun);
    EXPECT_TRUE(get<CheckBox>(L"MN_Simulate").enabled());
}

TEST_F(MainFormTest, ClosingWritesTheConfigurationWithThePosition) {
    open(filesOnly());
    EXPECT_FALSE(written());
    window->form().show();
    // Escape is posted to a control, not to the form, and the pump dispatches it. The window
    // closes, calls terminate once and writes the position string compared below.
    PostMessageW(get<Button>(L"MN_ButOK").hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    ProcessMessages();
    EXPECT_TRUE(window->Closed());
    EXPECT_EQ(terminated, 1);
    ASSERT_TRUE(written());
    auto pos = win32.registry.readValue(kKeys.globalSettings(), L"PosMN");
    ASSERT_TRUE(pos && pos->asString());
    EXPECT_EQ(*pos->asString(), L"197,480,0,0");
}

TEST_F(MainFormTest, ClosingDuringARunCancelsItAndClosesWhenItHasUnwound) {
    open(filesOnly());
    changeAnOption();
    bool closedInRun = true;
    script = {{L"C:\\a.txt", true, true, 0,
               [&] {
                   // The close is handled inside the run. The window only cancels there, so
                   // Closed() is still false, and it closes once runScript returns.
                   PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
                   ProcessMessages();
                   closedInRun = window->Closed();
               }},
              {L"C:\\b.txt"}};
    get<Button>(L"MN_ButApply").click();
    EXPECT_FALSE(closedInRun);
    EXPECT_TRUE(env().F_RunCanceled);
    EXPECT_TRUE(window->Closed());
    EXPECT_TRUE(written());
}

TEST_F(MainFormTest, AWindowThatNeverGotItsSelectionWritesNothing) {
    // No extension event at all.
    {
        test::BoxAnswerer answer(IDOK);
        std::wstring told;
        SetMessageBoxObserver([&](const std::wstring& text, bool) { told = text; });
        // In Explorer mode with no hand-over event, the window reports that nothing arrived and
        // closes without writing any configuration.
        open(L"", StartMode::Explorer);
        EXPECT_EQ(told, L"No data received from Windows Explorer");
        SetMessageBoxObserver(nullptr);
    }
    EXPECT_TRUE(window->Closed());
    EXPECT_FALSE(written());
    window.reset();

    // The event is there, but the message never comes.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE,
                                HandOverEventName(GetCurrentProcessId()).c_str());
    ASSERT_TRUE(event);
    {
        test::BoxAnswerer answer(IDOK);
        // A 100 ms hand-over timeout keeps the wait short. Pumping below, 10 ms at a time for up
        // to about a second, gives the timer room to fire and the one box to be answered.
        open(L"", StartMode::Explorer, 100);
        // A zero-timeout wait on an auto-reset event both checks the signal and resets it.
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "the window signalled it";
        for (int i = 0; i < 100 && !window->Closed(); ++i) {
            ProcessMessages();
            Sleep(10);
        }
        EXPECT_EQ(answer.answered(), 1);
    }
    CloseHandle(event);
    EXPECT_TRUE(window->Closed());
    EXPECT_FALSE(written());
}

TEST_F(MainFormTest, CopyDataIsTakenOnceAndReadUpToItsNull) {
    // Creating the event first keeps open off the "no data" path that the previous test takes.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE,
                                HandOverEventName(GetCurrentProcessId()).c_str());
    open(L"", StartMode::Explorer);
    // A sender whose size counts bytes beyond the string's end.
    std::wstring text = filesOnly();
    // The byte count covers the embedded null and the junk after it. The reply of 1 and the single
    // item show the text is cut at the null.
    std::wstring buffer = text + L'\0' + L"junk|C:\\other|";
    COPYDATASTRUCT cds{0, static_cast<DWORD>(buffer.size() * sizeof(wchar_t)), buffer.data()};
    EXPECT_EQ(SendMessageW(window->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
    EXPECT_EQ(env().F_IntItems, std::vector<std::wstring>{path(L"a.txt")});
    EXPECT_FALSE(get<TabPage>(L"MN_TSFolder").tabVisible());

    std::wstring second = twoFilesAndFolder();
    COPYDATASTRUCT again{0, static_cast<DWORD>((second.size() + 1) * sizeof(wchar_t)),
                         second.data()};
    // A second hand-over is refused with 0 and leaves the items from the first.
    EXPECT_EQ(SendMessageW(window->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&again)), 0);
    EXPECT_EQ(env().F_IntItems.size(), 1u);
    CloseHandle(event);
}

TEST_F(MainFormTest, SavedPositionIsAppliedAndPulledBackOntoTheDesktop) {
    // A stored position far off-screen is pulled back: the right edge lands on the virtual
    // screen's width, and the stored 0 for the top keeps the designed 197.
    storeSetting(L"PosMN", RegValue::string(L"0,99999,0,0"));
    open(filesOnly());
    RECT r = window->form().windowRect();
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(r.top, 197) << "a stored 0 keeps the designed top";
}

TEST_F(MainFormTest, TranslationRenamesControlsAndExtraTabRowsGrowTheWindow) {
    // The translated folder and file tab captions are long enough that, as asserted below, the tab
    // control wraps onto more than one row.
    catalogue = std::make_unique<Catalogue>(
        Catalogue::parse(L"[MN_Form]\n"
                         L"MN_Form.MN_ButCancel.Caption=Abbrechen\n"
                         L"MN_Form.MN_TSFolder.Caption=Eigenschaften der ausgewaehlten Ordner\n"
                         L"MN_Form.MN_TSFile.Caption=Eigenschaften der ausgewaehlten Dateien\n"
                         L"MN_Form.RS_OtherDetail.Hint=Jederzeit\n"));
    open(twoFilesAndFolder());
    EXPECT_EQ(get<Button>(L"MN_ButCancel").caption(), L"Abbrechen");
    EXPECT_EQ(get<TabPage>(L"MN_TSFile").caption(), L"Eigenschaften der ausgewaehlten Dateien");
    EXPECT_EQ(get<CheckBox>(L"RS_OtherDetail").hint(), L"Jederzeit");
    ASSERT_GT(get<TabControl>(L"MN_Selector").rowCount(), 1);
    RECT client;
    GetClientRect(window->Handle(), &client);
    // The client area grows beyond the scaled designed height of 457.
    EXPECT_GT(client.bottom, window->form().scale(457));
    EXPECT_GT(get<Button>(L"MN_ButOK").bounds().y, 425);
    // The OK button moves down by as much as the tab control grew past its height of 403. For
    // example, a height of 443 puts OK at 465.
    EXPECT_EQ(get<Button>(L"MN_ButOK").bounds().y - 425,
              get<TabControl>(L"MN_Selector").bounds().height - 403);
}

TEST_F(MainFormTest, ARunThatFailsLeavesTheWindowUsableWithTheErrorLogged) {
    open(filesOnly());
    changeAnOption();
    // Makes the scripted run throw. The window logs the exception's text and clears the processing
    // state itself.
    throwInRun = true;
    get<Button>(L"MN_ButApply").click();
    std::vector<std::wstring> lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), L"mask \"[\" is malformed");
    EXPECT_FALSE(env().F_RunProcessing);
    // The Simulate box is enabled again even though the run never reached its normal end.
    EXPECT_TRUE(get<CheckBox>(L"MN_Simulate").enabled());
    changeAnOption();
    EXPECT_TRUE(get<Button>(L"MN_ButApply").enabled());
}

TEST_F(MainFormTest, RealEngineRunLogsItsSummary) {
    realEngine = true;
    open(twoFilesAndFolder());
    get<Button>(L"MN_ButApply").click();
    std::vector<std::wstring> lines = logLines();
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[3], L"Procesing summary:");
    EXPECT_EQ(lines[5], L"2 file(s) analysed");
    EXPECT_EQ(lines[10], L"1 folder(s) analysed");
    // The log ends with a.txt, b.txt, Sub, an empty line and the end stamp, so size - 5 is a.txt.
    EXPECT_EQ(lines[lines.size() - 5], path(L"a.txt"));
}

// --- Pages -------------------------------------------------------------------------

TDateTime at(int y, int mo, int d, int h, int mi, int s, int ms) {
    // Starts at 0 so that a failed encode, already reported by the EXPECT, still returns a defined
    // value.
    TDateTime v = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, ms, v));
    return v;
}

// Drives one date row of a page by name, as a user would, and watches the
// record it is bound to follow.
template <typename R>
void driveDateRow(const TEnv& env, Form& form, const R& r, const std::wstring& prefix,
                  size_t listEntries) {
    // Narrows the prefix character by character, which is only exact for ASCII names such as
    // "FI_".
    SCOPED_TRACE(std::string(prefix.begin(), prefix.end()));
    auto& date = form.get<DateTimePicker>(prefix + L"CreatedDate");
    auto& time = form.get<DateTimePicker>(prefix + L"CreatedTime");
    auto& list = form.get<ComboList>(prefix + L"CreatedList");
    auto& toggle = form.get<FlatButton>(prefix + L"CreatedToggle");
    auto& modify = form.get<CheckBox>(prefix + L"DateTime");

    // The list holds the side's sources.
    EXPECT_EQ(list.count(), static_cast<int>(listEntries));
    EXPECT_EQ(toggle.hint(), L"Toggle between Basic and Advanced Mode");

    // Rows follow "Modify date and time stamps".
    if (!r.F_DateTime) EXPECT_TRUE(modify.click());
    EXPECT_TRUE(r.F_DateTime);
    EXPECT_TRUE(date.enabled());
    EXPECT_FALSE(list.visible());

    // The stored value: the picked day with the picked time, whole seconds.
    date.userChange(at(2021, 3, 4, 1, 2, 3, 0), true);
    time.userChange(at(2000, 1, 1, 13, 14, 15, 678), true);
    // The date picker gives the day, the time picker gives the time of day, and the milliseconds
    // are dropped: 678 ms becomes 0.
    EXPECT_EQ(r.F_CreatedValue, at(2021, 3, 4, 13, 14, 15, 0));
    // Unchecking the time picker keeps its value but clears only the record's time flag; the date
    // flag stays set.
    time.userChange(time.value(), false);
    EXPECT_FALSE(r.F_CreatedTime);
    EXPECT_TRUE(r.F_CreatedDate);

    // The toggle flips the flag; advanced mode shows the list over the pickers.
    const bool before = r.F_CreatedToggle;
    EXPECT_TRUE(toggle.click());
    EXPECT_EQ(r.F_CreatedToggle, !before);
    // A second click when the first turned advanced mode off, so the list is shown for the checks
    // that follow.
    if (!r.F_CreatedToggle) EXPECT_TRUE(toggle.click());
    EXPECT_TRUE(list.visible());
    EXPECT_TRUE(list.enabled());
    EXPECT_FALSE(date.enabled());
    EXPECT_TRUE(list.choose(date_source::Offset));
    EXPECT_EQ(r.F_CreatedList, date_source::Offset);
    // Only the toggle flips the flag; other stores leave it.
    EXPECT_TRUE(modify.click());
    EXPECT_TRUE(r.F_CreatedToggle);
    EXPECT_FALSE(list.enabled());
    EXPECT_TRUE(env.F_RunChanged);
}

TEST_F(MainFormTest, DateRowsOfBothPagesAreBoundToTheirRecords) {
    open(twoFilesAndFolder());
    // Loaded from the records: both pickers hold the whole value.
    for (const wchar_t* picker : {L"FI_ModifiedDate", L"FI_ModifiedTime"})
        EXPECT_EQ(get<DateTimePicker>(picker).value(), data->F_FI.F_ModifiedValue);
    for (const wchar_t* picker : {L"FO_AccessedDate", L"FO_AccessedTime"})
        EXPECT_EQ(get<DateTimePicker>(picker).value(), data->F_FO.F_AccessedValue);
    // The file page's list has 11 sources and the folder page's list has 9.
    driveDateRow(env(), window->form(), data->F_FI, L"FI_", 11);
    driveDateRow(env(), window->form(), data->F_FO, L"FO_", 9);
    // The photo row is the file page's own.
    EXPECT_NE(window->form().find(L"FI_PhotoToggle"), nullptr);
    EXPECT_EQ(window->form().find(L"FO_PhotoToggle"), nullptr);
    EXPECT_TRUE(get<Button>(L"MN_ButApply").enabled());
}

TEST_F(MainFormTest, AnExceptionInAClickHandlerOnAPageIsLoggedAndTheWindowGoesOn) {
    open(twoFilesAndFolder());
    auto& page = get<TabPage>(L"MN_TSFile");
    // A button added to the file page at run time, so the throw comes from a handler outside the
    // form's own code.
    auto& button = window->form().add<Button>(
        L"T_ButThrow", page, Button::Params{.caption = L"Go", .bounds = {8, 8, 75, 23}});
    button.onClick = [] {
        // The UTF-8 bytes in the message must reach the log as the two wide characters in the
        // expected text.
        throw std::runtime_error(
            "Datei \xC2\xBB"
            "x\xC2\xAB nicht lesbar");
    };
    EXPECT_TRUE(button.click());
    std::vector<std::wstring> lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), L"Datei \u00bbx\u00ab nicht lesbar");

    // The window goes on working.
    changeAnOption();
    script = {{path(L"a.txt")}};
    EXPECT_TRUE(get<Button>(L"MN_ButApply").click());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(logLines()[0].rfind(L"Processing started: ", 0), 0u);
}

TEST_F(MainFormTest, DetailsAndExportAreEnabledOnlyWithARunToShowAndAWindowToShowIt) {
    open(filesOnly());
    EXPECT_FALSE(get<Button>(L"RS_ButDetails").enabled());
    EXPECT_FALSE(get<Button>(L"RS_ButExport").enabled());
    changeAnOption();
    script = {{path(L"a.txt")}};
    get<Button>(L"MN_ButApply").click();
    EXPECT_TRUE(get<Button>(L"RS_ButDetails").enabled());
    // The export click reaches the context's callback once.
    EXPECT_TRUE(get<Button>(L"RS_ButExport").click());
    EXPECT_EQ(exported, 1);
    window.reset();

    // A program without the report window and the export (as it ships
    // until they are built): both stay disabled after a run too.
    std::function<void(MainFormContext&)> strip = [](MainFormContext& c) {
        // Clearing both callbacks leaves the window nothing to show or export with. adjustContext
        // stays set only for the open that follows within this test.
        c.showReport = {};
        c.exportReport = {};
    };
    adjustContext = strip;
    open(filesOnly());
    changeAnOption();
    get<Button>(L"MN_ButApply").click();
    EXPECT_FALSE(get<Button>(L"RS_ButDetails").enabled());
    EXPECT_FALSE(get<Button>(L"RS_ButExport").enabled());
}

}  // namespace
}  // namespace korv::ui
