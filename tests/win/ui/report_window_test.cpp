// The detailed report window beside the main window, both created for real
// and fed by the real engine on real files: a held file and a folder that
// vanished before the run make the failures. The export is read back from
// disk byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "box_answerer.h"
#include "core/data.h"
#include "core/window_position.h"
#include "engine/process.h"
#include "lang/catalogue.h"
#include "lang/messages.h"
#include "sys/text_codec.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_platform.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/main_form.h"
#include "ui/message_box.h"
#include "ui/message_pump.h"
#include "ui/report_export_command.h"
#include "ui/report_form.h"

namespace korv::ui {
namespace {

namespace fs = std::filesystem;

// Registry root used only by these tests. `SetUp` and `TearDown` delete it, so every test opens
// the window with no stored options.
const ConfigKeys kKeys{.root = L"Software\\KorvaneTest\\ReportWindow",
                       .legacy = L"Software\\KorvaneTest\\ReportLegacy"};
// Colour a splitter must take when the pane under it holds failure lines. After a clean run it
// must be back to `CLR_DEFAULT`.
constexpr COLORREF kRed = RGB(255, 0, 0);

// Photo date source that gives an empty reading for every path. It is handed to both the main
// window and the engine, so no run ever gets a photo date.
class NoPhotos final : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

// Encodes through `EncodeUtf8` into a byte string. Expected export contents can then be compared
// byte for byte with `ReadAll`, and wide text can go into gtest failure messages.
std::string Utf8(const std::wstring& text) {
    const std::vector<uint8_t> bytes = EncodeUtf8(text);
    return std::string(bytes.begin(), bytes.end());
}

// Reads in binary mode so CR LF pairs and the byte order mark come back untouched. A file that
// cannot be opened gives the marker `<missing>`, which the export test uses to prove a file was
// never written.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ReportWindowTest : public ::testing::Test {
protected:
    // Starts from an empty registry root and a fresh temp tree: `a.txt` and `held.txt` each hold
    // one byte. `Sub` is a folder that succeeds, `Gone` is removed later to fail, and `out` is the
    // export target.
    void SetUp() override {
        win32.registry.deleteTree(kKeys.root);
        folder = fs::temp_directory_path() / L"korv-report-window";
        fs::remove_all(folder);
        fs::create_directories(folder / L"Sub");
        fs::create_directories(folder / L"Gone");
        fs::create_directories(folder / L"out");
        for (const wchar_t* name : {L"a.txt", L"held.txt"}) std::ofstream(folder / name) << "x";
    }
    // The main window goes first, then the report, then the records both forms were built on, so
    // no form outlives `*data`. The observer is cleared because an export test points it at a
    // vector local to that test.
    void TearDown() override {
        window.reset();
        report.reset();
        data.reset();
        SetMessageBoxObserver(nullptr);
        win32.registry.deleteTree(kKeys.root);
        fs::remove_all(folder);
    }

    std::wstring path(const wchar_t* name) const { return (folder / name).wstring(); }

    // Builds the records on the test key, then the main window, started as from a command line
    // with the given handover. Then it builds the report window over the same records.
    void open(const std::wstring& handover) {
        data = std::make_unique<TData>(win32.registry, L"fo", L"fi", kKeys);
        MainFormContext context{platform, *data};
        context.photo = &photos;
        context.mode = StartMode::CommandLine;
        context.commandLine = handover;
        // The engine runs for real with two listeners, the main window's log and the report form,
        // so one Apply fills both. `report` is read when a run starts, which is only after `open`
        // has created it.
        context.runProcess = [this](TData& d, korv::RunListener& listener) {
            ProcessServices services{win32.fs,   win32.tz, win32.clock, win32.random,
                                     dateFormat, photos,   nullptr};
            TProcess process(d.F_FI, d.F_FO, d.F_Env, services, {&listener, report.get()},
                             ProcessMessages);
            return process.Execute();
        };
        context.showReport = [this] { report->Show(); };
        context.hideReport = [this] { report->Hide(); };
        // Exports the main log lines and the report model. The chooser returns `chosen` in place
        // of a save dialog, so each test decides the target path by setting that member.
        context.exportReport = [this] {
            ExportReports(
                window->Handle(), win32.fs, messages, get<RichEdit>(L"RS_Log").lines(), *report,
                [this](HWND, const TMessages&) { return std::optional<std::wstring>(chosen); });
        };
        context.terminate = [] {};
        window = std::make_unique<TMN_Form>(std::move(context));
        // An `ASSERT` here leaves only this helper; the caller goes on with `report` still empty.
        ASSERT_TRUE(window->Create());
        report = std::make_unique<TREP_Form>(ReportFormContext{*data, catalogue.get(), messages});
        ASSERT_TRUE(report->Create());
        window->Show();
    }

    // Time stamps written for files and folders, detailed logging on.
    void chooseStampsAndDetail() {
        get<CheckBox>(L"FI_DateTime").setState(CheckState::Checked);
        get<CheckBox>(L"FO_DateTime").setState(CheckState::Checked);
        get<CheckBox>(L"RS_OtherDetail").setChecked(true);
        // Any change stores every page into the records.
        get<CheckBox>(L"MN_Simulate").click();
        // The second click puts Simulate back as it was, while both clicks have already pushed the
        // checked boxes into the records.
        get<CheckBox>(L"MN_Simulate").click();
    }

    // a.txt and Sub succeed; held.txt is open elsewhere and Gone vanished
    // after the selection was taken in.
    void runWithFailures() {
        // The selection holds four items separated by `|`. `Gone` still exists when the window
        // takes it in and is deleted only on the next step, so the engine meets a missing folder.
        open(L"0|" + path(L"a.txt") + L"|" + path(L"held.txt") + L"|" + path(L"Sub") + L"|" +
             path(L"Gone") + L"|");
        chooseStampsAndDetail();
        fs::remove(folder / L"Gone");
        // Share mode 0 locks every other opener out of `held.txt`. The handle stays open across
        // the Apply click, which is what makes that file fail.
        HANDLE held = CreateFileW(path(L"held.txt").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        get<Button>(L"MN_ButApply").click();
        CloseHandle(held);
    }

    // Finds a control by name on the main window; `rep` does the same on the report window.
    template <typename T>
    T& get(const wchar_t* name) {
        return window->form().get<T>(name);
    }
    template <typename T>
    T& rep(const wchar_t* name) {
        return report->form().get<T>(name);
    }
    // Collects the shown text of every column of one row.
    std::vector<std::wstring> row(ListView& list, int index) {
        std::vector<std::wstring> cells;
        for (int c = 0; c < list.columnCount(); ++c) cells.push_back(list.cell(index, c));
        return cells;
    }

    Win32Platform win32;
    Platform platform{win32.fs, win32.tz, win32.registry, win32.clock, win32.random};
    Win32DateFormat dateFormat;
    NoPhotos photos;
    // Resolved without a catalogue, so these are the built-in texts the expected strings in these
    // tests are written in.
    TMessages messages = ResolveMessages(nullptr);
    // Stays null unless a test sets it before `open`; it is passed to the report form.
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<TData> data;
    std::unique_ptr<TMN_Form> window;
    std::unique_ptr<TREP_Form> report;
    fs::path folder;
    // Path the export chooser hands back; an empty string until a test sets it.
    std::wstring chosen;
};

TEST_F(ReportWindowTest, ARealRunListsSuccessesAndFailuresWithReasonsAndTurnsTheSplittersRed) {
    runWithFailures();
    // One file and one folder failed: `held.txt` and `Gone`.
    ASSERT_EQ(data->F_Env.F_RunFIFailed, 1u);
    ASSERT_EQ(data->F_Env.F_RunFOFailed, 1u);

    ListView& files = rep<ListView>(L"REP_LogFISuccess");
    ASSERT_EQ(files.rowCount(), 1);
    // 13 file columns against 11 folder columns. The export header below names all 13 file
    // columns.
    ASSERT_EQ(files.columnCount(), 13);
    std::vector<std::wstring> a = row(files, 0);
    EXPECT_EQ(a[0], L"a.txt");
    // Column 1 holds the parent folder, not the full path.
    EXPECT_EQ(a[1], folder.wstring());
    EXPECT_EQ(a[2], L"-") << "no name case change";
    EXPECT_EQ(a[3].size(), 6u) << "attribute letters";
    EXPECT_NE(a[8], L"-") << "the new modified stamp";

    ListView& folders = rep<ListView>(L"REP_LogFOSuccess");
    ASSERT_EQ(folders.rowCount(), 1);
    ASSERT_EQ(folders.columnCount(), 11);
    EXPECT_EQ(folders.cell(0, 0), L"Sub");
    EXPECT_EQ(folders.cell(0, 1), folder.wstring());

    // Each failure line is the path, then the engine's reason.
    const DetailedReport& model = report->Report();
    ASSERT_EQ(model.page(ItemKind::File).failureCount(), 1u);
    const std::wstring heldReason = model.page(ItemKind::File).failure(0).reason;
    EXPECT_NE(heldReason.find(L"32"), std::wstring::npos) << Utf8(heldReason);  // sharing violation
    EXPECT_EQ(rep<RichEdit>(L"REP_LogFIFailure").lines(),
              std::vector<std::wstring>{path(L"held.txt") + L" (" + heldReason + L")"});
    std::vector<std::wstring> gone = rep<RichEdit>(L"REP_LogFOFailure").lines();
    ASSERT_EQ(gone.size(), 1u);
    // `rfind(x, 0) == 0` tests that the line starts with the path of `Gone`.
    EXPECT_EQ(gone[0].rfind(path(L"Gone"), 0), 0u) << "listed as a folder, though it is gone";
    // Each pane below these splitters now holds a failure line.
    EXPECT_EQ(rep<Splitter>(L"REP_LogFISplit").color(), kRed);
    EXPECT_EQ(rep<Splitter>(L"REP_LogFOSplit").color(), kRed);

    // The run's log: the failed items with the same reason.
    std::vector<std::wstring> log = get<RichEdit>(L"RS_Log").lines();
    EXPECT_NE(
        std::find(log.begin(), log.end(), path(L"held.txt") + L" failed (" + heldReason + L")"),
        log.end());

    // A clean second run empties everything and resets the splitters.
    fs::create_directories(folder / L"Gone");
    // One click turns simulation on, since the pair of clicks in the first run left it off.
    get<CheckBox>(L"MN_Simulate").click();
    get<Button>(L"MN_ButApply").click();
    // Two rows per list: `held.txt` is no longer locked, and `Gone` exists again, so nothing
    // fails.
    EXPECT_EQ(files.rowCount(), 2) << "simulation lists every item";
    EXPECT_EQ(folders.rowCount(), 2);
    EXPECT_EQ(rep<RichEdit>(L"REP_LogFIFailure").lineCount(), 0);
    EXPECT_EQ(rep<RichEdit>(L"REP_LogFOFailure").lineCount(), 0);
    EXPECT_EQ(rep<Splitter>(L"REP_LogFISplit").color(), static_cast<COLORREF>(CLR_DEFAULT));
    EXPECT_EQ(rep<Splitter>(L"REP_LogFOSplit").color(), static_cast<COLORREF>(CLR_DEFAULT));
    EXPECT_TRUE(report->Visible()) << "a simulation shows the window";
}

TEST_F(ReportWindowTest, WithoutDetailOrSimulationOnlyFailuresAreListed) {
    // Detail is off and the first run is no simulation. The single failing file should be the only
    // thing the report receives, and the report window is not opened by the run.
    open(L"0|" + path(L"a.txt") + L"|" + path(L"held.txt") + L"|");
    get<CheckBox>(L"FI_DateTime").setState(CheckState::Checked);
    get<CheckBox>(L"RS_OtherDetail").setChecked(false);
    get<CheckBox>(L"MN_Simulate").click();
    get<CheckBox>(L"MN_Simulate").click();
    HANDLE held = CreateFileW(path(L"held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    get<Button>(L"MN_ButApply").click();
    CloseHandle(held);
    // No success row without detail or simulation, yet the failure line still turns the splitter
    // red.
    EXPECT_EQ(rep<ListView>(L"REP_LogFISuccess").rowCount(), 0);
    EXPECT_EQ(rep<RichEdit>(L"REP_LogFIFailure").lineCount(), 1);
    EXPECT_EQ(rep<Splitter>(L"REP_LogFISplit").color(), kRed);
    EXPECT_FALSE(report->Visible()) << "only a simulation shows the window by itself";
}

TEST_F(ReportWindowTest, ShowAppliesOldValueWidthsAndThePageChoiceEscapeHidesAndThePlaceIsKept) {
    open(L"0|" + path(L"a.txt") + L"|");
    report->Show();
    ASSERT_TRUE(report->Visible());
    // Files only: no folder page, the file page active.
    EXPECT_FALSE(rep<TabPage>(L"REP_TSFOLog").tabVisible());
    EXPECT_EQ(rep<TabControl>(L"REP_Selector").activePage(), &rep<TabPage>(L"REP_TSFILog"));
    // The failure area starts collapsed under its splitter.
    EXPECT_LE(rep<RichEdit>(L"REP_LogFIFailure").bounds().height, 1);

    ListView& files = rep<ListView>(L"REP_LogFISuccess");
    ListView& folders = rep<ListView>(L"REP_LogFOSuccess");
    // The design column width of 120, scaled to the form's DPI.
    const int design = report->form().scale(120);
    // The box starts ticked, so this click hides old values.
    ASSERT_TRUE(rep<CheckBox>(L"REP_OldValues").click());  // unticked
    for (int c = 0; c < 13; ++c) {
        // Indices 3, 5, 7, 9 and 11 are the "- O" columns of the export header: attributes,
        // created, modified, accessed and photo. The folder list stops at 11 columns, so index 11
        // is checked for files only.
        const bool old = c == 3 || c == 5 || c == 7 || c == 9 || c == 11;
        EXPECT_EQ(files.columnWidth(c), old ? 0 : design) << "file column " << c;
        if (c < 11) {
            EXPECT_EQ(folders.columnWidth(c), old ? 0 : design) << "folder column " << c;
        }
    }
    // A width the user dragged is overwritten by the next show.
    ASSERT_TRUE(rep<CheckBox>(L"REP_OldValues").click());  // ticked
    // Sets column 3 straight through the list view, as a user drag would, to 33 pixels.
    SendMessageW(files.hwnd(), LVM_SETCOLUMNWIDTH, 3, 33);
    report->Show();
    EXPECT_EQ(files.columnWidth(3), design);

    // Escape hides and stores the place; the next show restores all four values.
    SetWindowPos(report->Handle(), nullptr, 70, 60, report->form().scale(700),
                 report->form().scale(420), SWP_NOZORDER);
    // Window rectangle after the move, which Escape must store.
    const RECT before = report->form().windowRect();
    // Escape is posted to the list, not the form; `ProcessMessages` dispatches it before the
    // checks.
    PostMessageW(files.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    ProcessMessages();
    EXPECT_FALSE(report->Visible());
    // `PosToString` takes top, left, width, height in that order. Width and height come from the
    // rectangle's edges.
    EXPECT_EQ(data->F_Settings.F_PosREP,
              PosToString(before.top, before.left, before.right - before.left,
                          before.bottom - before.top));
    // Moved and resized while hidden, so only the stored place can bring `Show` back to `before`.
    SetWindowPos(report->Handle(), nullptr, 5, 5, report->form().scale(660),
                 report->form().scale(350), SWP_NOZORDER);
    report->Show();
    const RECT after = report->form().windowRect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);

    // The close box hides too; the window stays for the next show.
    report->form().close();
    EXPECT_FALSE(report->Visible());
    EXPECT_NE(report->Handle(), nullptr);
}

TEST_F(ReportWindowTest, ExportWritesTheFilesAsShownAndAsksOnceBeforeReplacing) {
    runWithFailures();
    chosen = (folder / L"out" / L"Report.txt").wstring();
    std::vector<std::wstring> boxes;
    // Records the text of every message box the export shows.
    SetMessageBoxObserver([&](const std::wstring& text, bool) { boxes.push_back(text); });
    ASSERT_TRUE(get<Button>(L"RS_ButExport").enabled());
    // Hidden old values are exported all the same.
    report->Show();
    // This click unticks the box on the shown report.
    rep<CheckBox>(L"REP_OldValues").click();
    {
        // The single confirmation box is answered OK.
        test::BoxAnswerer ok(IDOK);
        get<Button>(L"RS_ButExport").click();
        EXPECT_EQ(ok.answered(), 1);
    }
    const std::wstring out = (folder / L"out").wstring();
    ASSERT_EQ(boxes.size(), 1u);
    // Each file name is "KV " plus a kind plus " - " plus the chosen file name. Five kinds in this
    // order, lines separated by CR, then the folder of the chosen path.
    EXPECT_EQ(boxes[0],
              L"The following reports were generated:\r\rKV Summary - Report.txt\rKV File Success "
              L"- Report.txt\r"
              L"KV File Failure - Report.txt\rKV Folder Success - Report.txt\rKV Folder Failure - "
              L"Report.txt\r"
              L"\rin folder " +
                  out);

    // Every export begins with the UTF-8 byte order mark and ends each line with CR LF.
    const std::string bom = "\xEF\xBB\xBF";
    // The summary is the main window's log, line for line.
    std::string summary = bom;
    for (const std::wstring& line : get<RichEdit>(L"RS_Log").lines())
        summary += Utf8(line) + "\r\n";
    EXPECT_EQ(ReadAll(folder / L"out" / L"KV Summary - Report.txt"), summary);

    ListView& files = rep<ListView>(L"REP_LogFISuccess");
    // A header of column captions separated by tabs, then each row's shown cells.
    std::string fileSuccess =
        bom +
        "Name - O\tFolder\tName - N\tAttributes - O\tAttributes - N\tCreated - O\tCreated - N\t"
        "Modified - O\tModified - N\tAccessed - O\tAccessed - N\tPhoto - O\tPhoto - N\r\n";
    std::vector<std::wstring> cells = row(files, 0);
    // Only the first cell goes in without a leading tab.
    for (size_t i = 0; i < cells.size(); ++i) fileSuccess += (i ? "\t" : "") + Utf8(cells[i]);
    fileSuccess += "\r\n";
    EXPECT_EQ(ReadAll(folder / L"out" / L"KV File Success - Report.txt"), fileSuccess);

    const DetailedReport& model = report->Report();
    // Failure files hold name, folder and the engine's reason. For `Gone` the folder column holds
    // the path of `Gone` itself, not its parent.
    EXPECT_EQ(ReadAll(folder / L"out" / L"KV File Failure - Report.txt"),
              bom + "Name\tFolder\tReason\r\nheld.txt\t" + Utf8(folder.wstring()) + "\t" +
                  Utf8(model.page(ItemKind::File).failure(0).reason) + "\r\n");
    EXPECT_EQ(ReadAll(folder / L"out" / L"KV Folder Failure - Report.txt"),
              bom + "Name\tFolder\tReason\r\nGone\t" + Utf8(path(L"Gone")) + "\t" +
                  Utf8(model.page(ItemKind::Folder).failure(0).reason) + "\r\n");
    const std::string folderSuccess = ReadAll(folder / L"out" / L"KV Folder Success - Report.txt");
    EXPECT_EQ(folderSuccess.rfind(bom + "Name - O\tFolder\tName - N\tAttributes - O", 0), 0u);
    // The `Sub` row follows straight after the header, with "-" as its unchanged new name.
    EXPECT_NE(folderSuccess.find("\tAccessed - N\r\nSub\t" + Utf8(folder.wstring()) + "\t-\t"),
              std::string::npos);
    EXPECT_EQ(ReadAll(folder / L"out" / L"Report.txt"), "<missing>")
        << "the chosen name itself is never written";

    // Again: one question naming the five files; Cancel writes nothing.
    fs::remove(folder / L"out" / L"KV Summary - Report.txt");
    // Overwritten with a marker so the Cancel below can be seen to leave it alone. The summary was
    // deleted, so only four names clash.
    std::ofstream(folder / L"out" / L"KV File Success - Report.txt") << "mine";
    boxes.clear();
    {
        test::BoxAnswerer cancel(IDCANCEL);
        get<Button>(L"RS_ButExport").click();
        EXPECT_EQ(cancel.answered(), 1);
    }
    ASSERT_EQ(boxes.size(), 1u);
    // Only the four existing files are named, in the same order as the confirmation.
    EXPECT_EQ(boxes[0],
              L"The following reports already exist and would be replaced:\r\rKV File Success - "
              L"Report.txt\r"
              L"KV File Failure - Report.txt\rKV Folder Success - Report.txt\rKV Folder Failure - "
              L"Report.txt\r"
              L"\rin folder " +
                  out + L"\r\rDo you want to replace them ?");
    EXPECT_EQ(ReadAll(folder / L"out" / L"KV File Success - Report.txt"), "mine");
    // Cancel writes none of the five, not even the summary, which had no clash.
    EXPECT_EQ(ReadAll(folder / L"out" / L"KV Summary - Report.txt"), "<missing>");

    // Yes replaces them; the confirmation follows.
    {
        // Kept in an optional so the observer can swap answerers. The first answers Yes to the
        // question. When the plain confirmation arrives, `emplace` replaces it with one answering
        // OK, and `answered()` then counts that second answerer's single box.
        std::optional<test::BoxAnswerer> answer;
        answer.emplace(IDYES);
        SetMessageBoxObserver([&](const std::wstring& text, bool question) {
            boxes.push_back(text);
            if (!question) answer.emplace(IDOK);
        });
        get<Button>(L"RS_ButExport").click();
        EXPECT_EQ(answer->answered(), 1);
    }
    // The replaced file is byte for byte the same as the first export.
    EXPECT_EQ(ReadAll(folder / L"out" / L"KV File Success - Report.txt"), fileSuccess);
}

TEST_F(ReportWindowTest, TranslatedCaptionsOfTheVirtualListsAreShownAndExported) {
    // Translates the form caption, the Old values box and only columns 0 and 3 of the file list;
    // every other caption stays built in.
    catalogue = std::make_unique<Catalogue>(
        Catalogue::parse(L"[REP_Form]\n"
                         L"REP_Form.Caption=Detaillierter Bericht\n"
                         L"REP_Form.REP_LogFISuccess.Column[0].Caption=Name - A\n"
                         L"REP_Form.REP_LogFISuccess.Column[3].Caption=Attribute - A\n"
                         L"REP_Form.REP_OldValues.Caption=Alte Werte zeigen\n"));
    open(L"0|" + path(L"a.txt") + L"|");
    get<CheckBox>(L"MN_Simulate").click();
    get<Button>(L"MN_ButApply").click();  // a simulation: the window is shown
    ASSERT_TRUE(report->Visible());
    EXPECT_EQ(report->form().caption(), L"Detaillierter Bericht");
    EXPECT_EQ(rep<CheckBox>(L"REP_OldValues").caption(), L"Alte Werte zeigen");
    ListView& files = rep<ListView>(L"REP_LogFISuccess");
    EXPECT_EQ(files.columnCaption(3), L"Attribute - A");
    EXPECT_EQ(files.cell(0, 0), L"a.txt") << "rows come from the model whatever the captions";

    chosen = (folder / L"out" / L"Bericht.txt").wstring();
    {
        test::BoxAnswerer ok(IDOK);
        get<Button>(L"RS_ButExport").click();
    }
    const std::string success = ReadAll(folder / L"out" / L"KV File Success - Bericht.txt");
    // The exported header follows the shown captions: translated at 0 and 3, built in elsewhere.
    EXPECT_EQ(
        success.rfind("\xEF\xBB\xBFName - A\tFolder\tName - N\tAttribute - A\tAttributes - N\t", 0),
        0u)
        << success.substr(0, 80);
}

TEST_F(ReportWindowTest, AnErrorThatEndsTheRunIsLoggedBeforeTheEndLine) {
    open(L"0|" + path(L"a.txt") + L"|");
    // Set straight in the records before the click, with a mask the engine rejects.
    data->F_FI.F_Filter.F_Name = true;
    data->F_FI.F_Filter.F_NameList = {L"[abc"};
    get<CheckBox>(L"MN_Simulate").click();
    get<Button>(L"MN_ButApply").click();
    std::vector<std::wstring> lines = get<RichEdit>(L"RS_Log").lines();
    ASSERT_GE(lines.size(), 4u);
    // The end line is the last line of the log.
    EXPECT_EQ(lines.back().rfind(L"Processing ended: ", 0), 0u) << Utf8(lines.back());
    // The error line sits third from the end, ahead of the end line.
    EXPECT_EQ(lines[lines.size() - 3].rfind(L"Invalid mask \"[abc\"", 0), 0u)
        << Utf8(lines[lines.size() - 3]);
    // A summary heading is somewhere in the log; the string is matched exactly as written.
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"Procesing summary:"), lines.end());
}

// The real save dialog, answered from a timer inside its modal loop: it
// opens on "Report" with "Text files" chosen, in the documents folder, and
// OK gives that folder, the name and the added extension.
struct DialogSeen {
    // Name and file type read out of the dialog. `pressed` records that the timer has answered it.
    std::wstring name, type;
    bool pressed = false;
};
// Global because a timer callback gets no user pointer; the test points it at its own record.
DialogSeen* seen = nullptr;

// Runs on each tick the dialog's modal loop dispatches. It does nothing until a visible dialog
// exists and nothing after the first answer.
void CALLBACK AnswerSaveDialog(HWND, UINT, UINT_PTR, DWORD) {
    if (!seen || seen->pressed) return;
    HWND box = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM param) -> BOOL {
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            // Skips hidden windows and every class other than the dialog class; returning `FALSE`
            // ends the search at the first match.
            if (!IsWindowVisible(w) || std::wstring(cls) != L"#32770") return TRUE;
            *reinterpret_cast<HWND*>(param) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (!box) return;
    wchar_t text[MAX_PATH] = {};
    // The name box is an edit (edt1) or the edit of a combo box (cmb13).
    HWND name = GetDlgItem(box, 0x480);
    if (!name) name = GetDlgItem(box, 0x47c);
    if (name) GetWindowTextW(name, text, MAX_PATH);
    seen->name = text;
    HWND types = GetDlgItem(box, 0x470);  // cmb1
    // `CB_GETCURSEL` gives -1 when nothing is selected; the type is then left empty.
    const LRESULT chosen = types ? SendMessageW(types, CB_GETCURSEL, 0, 0) : -1;
    if (chosen >= 0) {
        text[0] = L'\0';
        SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(chosen),
                     reinterpret_cast<LPARAM>(text));
        seen->type = text;
    }
    // Marked before posting, so later ticks return at once.
    seen->pressed = true;
    // OK accepts whatever name the box holds.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST(ReportSaveDialog, OpensOnReportAsATextFileInTheDocumentsFolder) {
    const std::wstring documents = DocumentsFolder();
    // The test cannot check the starting folder when there is none.
    if (documents.empty() || !fs::is_directory(documents))
        GTEST_SKIP() << "this prefix has no documents folder to start in";
    const TMessages messages = ResolveMessages(nullptr);
    DialogSeen dialog;
    seen = &dialog;
    // A thread timer with no window. Its callback runs on this thread from the dialog's own
    // message loop while `AskReportPath` blocks.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerSaveDialog);
    const std::optional<std::wstring> chosen = AskReportPath(nullptr, messages);
    KillTimer(nullptr, timer);
    seen = nullptr;
    ASSERT_TRUE(dialog.pressed);
    EXPECT_EQ(dialog.name.rfind(L"Report", 0), 0u) << Utf8(dialog.name);
    EXPECT_EQ(dialog.type.rfind(L"Text files", 0), 0u) << Utf8(dialog.type);
    ASSERT_TRUE(chosen.has_value());
    // The dialog appends the extension, so the documents folder plus `Report.txt` comes back.
    EXPECT_EQ(fs::path(*chosen), fs::path(documents) / L"Report.txt");
}

}  // namespace
}  // namespace korv::ui
