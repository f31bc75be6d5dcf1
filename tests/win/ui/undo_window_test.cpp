// "Undo last run" pressed in the real main window, on a run journaled over
// real files: the window is in its running state while the undo lasts,
// shows its progress, handles its messages between the items, and is idle
// again afterwards. Also the Settings page's room for undo copies.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "app/undo_command.h"
#include "box_answerer.h"
#include "core/data.h"
#include "engine/process.h"
#include "engine/undo/journal_file.h"
#include "engine/undo/undo_recorder.h"
#include "lang/messages.h"
#include "sys/random.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_platform.h"
#include "tests/win/sys/temp_folder.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/main_form.h"
#include "ui/message_pump.h"
#include "ui/report_form.h"

namespace korv::ui {
namespace {

const ConfigKeys kKeys{.root = L"Software\\KorvaneTest\\UndoWindow",
                       .legacy = L"Software\\KorvaneTest\\Legacy"};

class NoPhotos final : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

// A window of this thread that counts the messages posted to it: one that
// is counted while the undo runs was handled by the undo's pump.
class PostBox {
public:
    PostBox() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_APP) ++*reinterpret_cast<int*>(GetWindowLongPtrW(w, GWLP_USERDATA));
            return DefWindowProcW(w, m, wp, lp);
        };
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KorvUndoPostBox";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                wc.hInstance, nullptr);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&handled_));
    }
    ~PostBox() { DestroyWindow(hwnd_); }
    void post() { PostMessageW(hwnd_, WM_APP, 0, 0); }
    int handled() const { return handled_; }

private:
    HWND hwnd_ = nullptr;
    int handled_ = 0;
};

struct Original {
    const wchar_t* name;
    FILETIME modified;
};

WIN32_FIND_DATAW Find(const std::wstring& path) {
    WIN32_FIND_DATAW fd{};
    HANDLE h = FindFirstFileW(path.c_str(), &fd);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << "missing";
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
    return fd;
}

// What the window showed when the undo reported an item.
struct Seen {
    size_t done = 0, total = 0;
    std::wstring progress, current;
    bool progressShown = false, undoEnabled = true, cancelEnabled = true, simulateEnabled = true,
         okEnabled = true;
};

class UndoWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32.registry.deleteTree(kKeys.root);
        data = temp / L"Data";
        journals = temp / L"Journals";
        ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
        for (Original& o : originals) {
            HANDLE h = CreateFileW((data + L"\\" + o.name).c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            o.modified = FILETIME{0x12345671u, 0x01d00000u};  // odd ticks: only a restore matches
            SetFileTime(h, nullptr, nullptr, &o.modified);
            CloseHandle(h);
        }
    }
    void TearDown() override {
        report.reset();
        window.reset();
        store.reset();
        win32.registry.deleteTree(kKeys.root);
    }

    // A real run over the folder: names to lower case, hidden set, the
    // modified times ten days back, journaled as korvapp journals it.
    void journaledRun() {
        TFI fi;
        TFO fo;
        fi.F_SubDir = true;
        fi.F_Hidden = cbChecked;
        fi.F_NameList = name_case::NameExtLower;
        fi.F_DateTime = true;
        fi.F_ModifiedToggle = true;
        fi.F_ModifiedList = 15;
        fi.F_OffsetDay = -10;
        TEnv env;
        env.F_IntItems = {data};
        NoPhotos photos;
        UndoRecorder recorder(win32.fs, win32.clock, journals, GetCurrentProcessId());
        ProcessServices services{win32.fs, win32.tz, win32.clock, win32.random, dateFormat,
                                 photos,   nullptr,  nullptr,     &recorder};
        TProcess process(fi, fo, env, services, {});
        ASSERT_TRUE(process.Execute().ok());
        ASSERT_EQ(env.F_RunFISuccess, 3u);
        const WIN32_FIND_DATAW changed = Find(data + L"\\one.txt");
        ASSERT_EQ(std::wstring(changed.cFileName), L"one.txt");
        ASSERT_TRUE(changed.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
    }

    // The window on the folder, its undo wired as korvapp wires it; `inside`
    // runs at every item the undo reports, before the window's own handling.
    void open(std::function<void(size_t done)> inside = {}) {
        store = std::make_unique<TData>(win32.registry, L"fo", L"fi", kKeys);
        MainFormContext context{platform, *store};
        context.mode = StartMode::CommandLine;
        context.commandLine = L"0|" + data + L"|";
        context.dateFormat = &dateFormat;
        context.terminate = [this] { ++terminated; };
        context.undoLastRun = [this, inside](const UndoHooks& hooks) {
            if (throwAfterStart) {
                hooks.started();
                hooks.progress(1, 2, data);
                throw std::runtime_error("the journal went away");
            }
            app::RunUndoCommand(app::UndoCommandContext{
                .platform = platform,
                .format = dateFormat,
                .messages = messages,
                .data = *store,
                .root = journals,
                .owner = window->Handle(),
                .log = &window->form().get<RichEdit>(L"RS_Log"),
                .report = report.get(),
                .started = hooks.started,
                .progress = [&, inside](size_t done, size_t total, const std::wstring& path) {
                    if (inside) inside(done);
                    hooks.progress(done, total, path);
                    if (!window->Closed()) seen.push_back(look(done, total));
                }});
            handledByTheEnd = posts.handled();
        };
        window = std::make_unique<TMN_Form>(std::move(context));
        ASSERT_TRUE(window->Create());
        window->Show();
        if (withReport) {
            report = std::make_unique<TREP_Form>(ReportFormContext{*store, nullptr, messages});
            ASSERT_TRUE(report->Create());
        }
    }

    Seen look(size_t done, size_t total) {
        Seen s;
        s.done = done;
        s.total = total;
        s.progress = get<Label>(L"RS_Progress").caption();
        s.current = get<Label>(L"RS_Current").caption();
        s.progressShown = get<Label>(L"RS_Progress").visible();
        s.undoEnabled = get<Button>(L"RS_ButUndo").enabled();
        s.cancelEnabled = get<Button>(L"MN_ButCancel").enabled();
        s.simulateEnabled = get<CheckBox>(L"MN_Simulate").enabled();
        s.okEnabled = get<Button>(L"MN_ButOK").enabled() || get<Button>(L"MN_ButApply").enabled();
        return s;
    }

    // Every file has its name, attributes and modified time back.
    void expectRestored() {
        for (const Original& o : originals) {
            const WIN32_FIND_DATAW now = Find(data + L"\\" + o.name);
            EXPECT_EQ(std::wstring(now.cFileName), o.name);
            EXPECT_FALSE(now.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) << now.cFileName;
            EXPECT_EQ(CompareFileTime(&now.ftLastWriteTime, &o.modified), 0) << now.cFileName;
        }
        EXPECT_EQ(JournalFolder(win32.fs, journals).NewestNotUndone(), L"")
            << "the journal is marked undone";
    }

    bool logHas(const std::wstring& line) {
        const auto lines = get<RichEdit>(L"RS_Log").lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    template <typename T>
    T& get(const wchar_t* name) {
        return window->form().get<T>(name);
    }

    Win32Platform win32;
    Platform platform{win32.fs, win32.tz, win32.registry, win32.clock, win32.random};
    Win32DateFormat dateFormat;
    const TMessages messages = ResolveMessages(nullptr);
    korv::test::TempFolder temp;
    std::wstring data, journals;
    Original originals[3] = {{L"One.TXT", {}}, {L"Two.TXT", {}}, {L"Three.TXT", {}}};
    std::unique_ptr<TData> store;
    std::unique_ptr<TMN_Form> window;
    std::unique_ptr<TREP_Form> report;
    bool withReport = false;
    PostBox posts;
    std::vector<Seen> seen;
    int handledByTheEnd = -1, terminated = 0;
    bool throwAfterStart = false;
};

TEST_F(UndoWindowTest, UndoButtonRestoresTheRunWhileTheWindowShowsProgressAndHandlesMessages) {
    journaledRun();
    // With detailed logging, and the report window open, every restored
    // item is a row of it.
    win32.registry.writeValue(kKeys.globalSettings(), L"OtherDetail", RegValue::dword(1));
    withReport = true;
    // A message posted when the first item is done must be handled before
    // the undo returns.
    open([this](size_t done) {
        if (done == 1) posts.post();
    });
    report->Show();
    ASSERT_TRUE(get<Button>(L"RS_ButUndo").enabled());
    {
        test::BoxAnswerer yes(IDYES);
        ASSERT_TRUE(get<Button>(L"RS_ButUndo").click());
        EXPECT_EQ(yes.answered(), 1);
    }
    expectRestored();

    ASSERT_FALSE(seen.empty());
    const size_t total = seen.front().total;
    EXPECT_GE(total, 3u) << "the three files, and the folder if the run touched it";
    EXPECT_EQ(seen.back().done, total);
    EXPECT_EQ(handledByTheEnd, 1) << "the undo pumped the window's messages";
    // The first item is always shown; every item found the running state.
    EXPECT_EQ(seen.front().progress, L"1 of " + std::to_wstring(total) + L" items undone");
    EXPECT_NE(seen.front().current.find(L" processed"), std::wstring::npos);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.progressShown) << s.done;
        EXPECT_FALSE(s.undoEnabled) << s.done;
        EXPECT_FALSE(s.cancelEnabled) << s.done;
        EXPECT_FALSE(s.simulateEnabled) << s.done;
        EXPECT_FALSE(s.okEnabled) << s.done;
    }
    EXPECT_EQ(get<TabControl>(L"MN_Selector").activePage(), &get<TabPage>(L"MN_TSReporting"));

    EXPECT_TRUE(logHas(std::to_wstring(total) + L" items restored"));
    const auto rows = [this](const wchar_t* list) {
        return static_cast<size_t>(report->form().get<ListView>(list).rowCount());
    };
    EXPECT_EQ(rows(L"REP_LogFISuccess") + rows(L"REP_LogFOSuccess"), total);
    EXPECT_TRUE(logHas(L"0 items not restored"));
    const auto lines = get<RichEdit>(L"RS_Log").lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind(L"Undo started: ", 0), 0u);
    EXPECT_EQ(lines.back().rfind(L"Undo ended: ", 0), 0u);

    // Idle and usable again.
    EXPECT_FALSE(store->F_Env.F_RunProcessing);
    EXPECT_TRUE(get<Button>(L"RS_ButUndo").enabled());
    EXPECT_TRUE(get<Button>(L"MN_ButCancel").enabled());
    EXPECT_TRUE(get<CheckBox>(L"MN_Simulate").enabled());
    EXPECT_FALSE(get<Label>(L"RS_Progress").visible());
    EXPECT_EQ(get<Label>(L"RS_Progress").caption(), L"");
    EXPECT_FALSE(window->Closed());
}

TEST_F(UndoWindowTest, ClosingDuringTheUndoWaitsForItsEnd) {
    journaledRun();
    bool closedInside = true;
    open([this, &closedInside](size_t done) {
        if (done != 1) return;
        PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
        // Esc presses Cancel, which has nothing to cancel in an undo.
        PostMessageW(get<Button>(L"MN_ButOK").hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
        ProcessMessages();
        closedInside = window->Closed();
    });
    {
        test::BoxAnswerer yes(IDYES);
        ASSERT_TRUE(get<Button>(L"RS_ButUndo").click());
    }
    EXPECT_FALSE(closedInside);
    EXPECT_TRUE(window->Closed());
    EXPECT_EQ(terminated, 1);
    expectRestored();
    // The close wrote the configuration, as any close does.
    EXPECT_TRUE(win32.registry.readValue(kKeys.globalSettings(), L"PosMN").has_value());
}

TEST_F(UndoWindowTest, AnUndoThatThrowsLeavesTheWindowIdleWithTheErrorLogged) {
    throwAfterStart = true;
    open();
    ASSERT_TRUE(get<Button>(L"RS_ButUndo").click());
    EXPECT_TRUE(logHas(L"the journal went away"));
    EXPECT_FALSE(store->F_Env.F_RunProcessing);
    EXPECT_TRUE(get<Button>(L"RS_ButUndo").enabled());
    EXPECT_TRUE(get<Button>(L"MN_ButCancel").enabled());
    EXPECT_FALSE(get<Label>(L"RS_Progress").visible());
    EXPECT_FALSE(window->Closed());
}

// The room for undo copies of photos: whole megabytes are stored at close,
// anything else keeps the value that was set.
TEST_F(UndoWindowTest, UndoRoomFieldIsStoredInTheRegistryAtClose) {
    struct Case {
        const wchar_t* typed;
        uint32_t stored;
    } cases[] = {{L"250", 250}, {L"0", 0}, {L"12x", 300}, {L"", 300}, {L"-5", 300}};
    for (const Case& c : cases) {
        win32.registry.writeValue(kKeys.globalSettings(), L"UndoCapMB", RegValue::dword(300));
        open();
        Edit& room = get<Edit>(L"GS_UndoCap");
        EXPECT_EQ(room.text(), L"300");
        room.setText(c.typed);
        ASSERT_TRUE(get<Button>(L"MN_ButCancel").click());
        ASSERT_TRUE(window->Closed());
        const auto value = win32.registry.readValue(kKeys.globalSettings(), L"UndoCapMB");
        ASSERT_TRUE(value && value->asDword()) << c.typed;
        EXPECT_EQ(*value->asDword(), c.stored) << c.typed;
        window.reset();
    }
}

}  // namespace
}  // namespace korv::ui
