// korv_demo_driver: plays the user of the demo (tools/run-demo.sh). It waits
// for korvapp's main window, ticks "Simulation mode" so that the demo files
// stay as they are, presses Apply and returns once the run has ended, so the
// window can be photographed with its log. Exit code 0 on success; 1 with a
// line on stderr when a step did not happen in time.
// With "--page N" it only makes the main window show its N-th page (0 the
// first tab); with another argument it shows the Folder or File Properties
// page, in basic mode or with its date rows put in advanced mode.
// "report folders|files" brings the detailed report window's page to the
// front and drags its splitter up, so that the failure area shows below the
// list; "report hide" closes that window again.
// "failures <file> <folder>" makes a real run, with detailed logging, in
// which two items fail for real: the file is held open here without
// sharing, and the folder (selected at start) is removed before the run.
// Then "Details" shows the report window with its rows and failures.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Search {
    const wchar_t* className;
    const wchar_t* caption;  // null: any
    HWND found = nullptr;
};

BOOL CALLBACK match(HWND child, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    wchar_t cls[64] = {}, text[256] = {};
    GetClassNameW(child, cls, 64);
    GetWindowTextW(child, text, 256);
    if (lstrcmpiW(cls, s->className) == 0 && (!s->caption || lstrcmpW(text, s->caption) == 0)) {
        s->found = child;
        return FALSE;
    }
    return TRUE;
}

HWND child(HWND window, const wchar_t* className, const wchar_t* caption) {
    Search s{className, caption};
    EnumChildWindows(window, match, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Polls `done` every 100 ms for up to `seconds`.
bool waitFor(const std::function<bool()>& done, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (done()) return true;
        Sleep(100);
    }
    return done();
}

// The length of a control's text. GetWindowTextLength does not ask a window
// of another process, it reads the caption the system keeps for it.
int textLength(HWND control) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
        return 0;
    return static_cast<int>(length);
}

// The first visible child of that class.
HWND visibleChild(HWND window, const wchar_t* className) {
    struct VisibleSearch {
        const wchar_t* className;
        HWND found = nullptr;
    } s{className};
    EnumChildWindows(
        window,
        [](HWND c, LPARAM param) -> BOOL {
            auto* v = reinterpret_cast<VisibleSearch*>(param);
            wchar_t cls[64] = {};
            GetClassNameW(c, cls, 64);
            if (lstrcmpiW(cls, v->className) == 0 && IsWindowVisible(c)) {
                v->found = c;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

int fail(const char* what) {
    std::fprintf(stderr, "korv_demo_driver: %s\n", what);
    return 1;
}

// ---- The properties pages (argument: folder, file, file-advanced, folder-advanced) ----

struct Controls {
    HWND mainTabs = nullptr;
    std::vector<HWND> all;
};

BOOL CALLBACK collect(HWND child, LPARAM param) {
    reinterpret_cast<Controls*>(param)->all.push_back(child);
    return TRUE;
}

bool isClass(HWND w, const wchar_t* name) {
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    return lstrcmpiW(cls, name) == 0;
}

// Shows page `index` of a tab control: the control itself tells its owner.
void showTab(HWND tabs, int index) {
    SendMessageW(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0);
}

void clickIn(HWND owner, HWND control, WORD code) {
    SendMessageW(owner, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

// On the page that shows: ticks "Modify date and time stamps", puts every
// date row in advanced mode and has the first two rows add offsets and
// randomise, so that the lists and the extra tabs show.
int advance(HWND window) {
    Controls c;
    EnumChildWindows(window, collect, reinterpret_cast<LPARAM>(&c));
    HWND modify = nullptr;
    for (HWND w : c.all) {
        wchar_t text[64] = {};
        GetWindowTextW(w, text, 64);
        if (IsWindowVisible(w) && lstrcmpW(text, L"Modify date and time stamps") == 0) modify = w;
    }
    if (!modify) return fail("no visible \"Modify date and time stamps\"");
    HWND page = GetParent(modify);
    auto tick = [&](const wchar_t* caption) {
        for (HWND w : c.all) {
            wchar_t text[64] = {};
            GetWindowTextW(w, text, 64);
            if (IsChild(page, w) && lstrcmpW(text, caption) == 0 &&
                SendMessageW(w, BM_GETCHECK, 0, 0) != BST_CHECKED) {
                SendMessageW(w, BM_SETCHECK, BST_CHECKED, 0);
                clickIn(GetParent(w), w, BN_CLICKED);
            }
        }
    };
    tick(L"Modify date and time stamps");
    tick(L"Limit date and time stamp");
    // Toggles: icon buttons on the inner tabs (the copy buttons lie on the page).
    for (HWND w : c.all) {
        HWND tab = GetParent(w), tabs = tab ? GetParent(tab) : nullptr;
        if (!isClass(w, L"Button") || !(GetWindowLongW(w, GWL_STYLE) & BS_ICON) || !tabs ||
            !isClass(tabs, WC_TABCONTROLW) || !IsChild(page, tabs))
            continue;
        clickIn(tab, w, BN_CLICKED);
    }
    // The source lists of the page, in row order: offsets, then random.
    const int codes[] = {15, 16};
    size_t next = 0;
    for (HWND w : c.all) {
        if (next == 2 || !isClass(w, L"ComboBox") || !IsChild(page, w) || GetParent(w) == page)
            continue;
        for (int i = 0, n = static_cast<int>(SendMessageW(w, CB_GETCOUNT, 0, 0)); i < n; ++i) {
            if (SendMessageW(w, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == codes[next]) {
                SendMessageW(w, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                clickIn(GetParent(w), w, CBN_SELCHANGE);
                ++next;
                break;
            }
        }
    }
    if (next != 2) return fail("source lists without offsets or random");
    return 0;
}

// Shows inner tab `index` of the page that shows.
void showInnerTab(HWND window, int index) {
    Controls c;
    EnumChildWindows(window, collect, reinterpret_cast<LPARAM>(&c));
    for (HWND w : c.all) {
        HWND page = GetParent(GetParent(w));  // tab control, panel, page
        if (isClass(w, WC_TABCONTROLW) && GetParent(w) != window && IsWindowVisible(w) && page &&
            GetParent(page) != window)
            showTab(w, index);
    }
}

// "menu": opens the date/time menu on the first date picker of the File
// Properties page; "menu-close": closes the open menu (Esc).
int dateTimeMenu(HWND window, HWND tabs, bool open) {
    if (!open) {
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (!menu) return fail("no open menu");
        PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        return 0;
    }
    showTab(tabs, 1);
    Controls c;
    EnumChildWindows(window, collect, reinterpret_cast<LPARAM>(&c));
    // The pickers in use: "Modify date and time stamps" ticked.
    for (HWND w : c.all) {
        wchar_t text[64] = {};
        GetWindowTextW(w, text, 64);
        if (IsWindowVisible(w) && lstrcmpW(text, L"Modify date and time stamps") == 0 &&
            SendMessageW(w, BM_GETCHECK, 0, 0) != BST_CHECKED) {
            SendMessageW(w, BM_SETCHECK, BST_CHECKED, 0);
            clickIn(GetParent(w), w, BN_CLICKED);
        }
    }
    for (HWND w : c.all) {
        if (!isClass(w, DATETIMEPICK_CLASSW) || !IsWindowVisible(w)) continue;
        RECT r{};
        GetWindowRect(w, &r);
        // Posted: the menu runs its own loop in korvapp until it is closed.
        PostMessageW(GetParent(w), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w),
                     MAKELPARAM(r.left, r.bottom));
        std::printf("menu opened\n");
        return 0;
    }
    return fail("no visible date picker");
}

int pages(HWND window, const std::wstring& stage) {
    HWND tabs = nullptr;
    for (HWND w = GetWindow(window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (isClass(w, WC_TABCONTROLW)) tabs = w;
    if (!tabs) return fail("no page control");
    if (stage.rfind(L"menu", 0) == 0) return dateTimeMenu(window, tabs, stage == L"menu");
    // The demo selects files and folders: Folder Properties is page 0.
    const bool file = stage.rfind(L"file", 0) == 0;
    showTab(tabs, file ? 1 : 0);
    int status = stage.find(L"advanced") != std::wstring::npos ? advance(window) : 0;
    // The file page shows its offsets (File, Photo, Offset, ...).
    if (status == 0 && file && stage.find(L"advanced") != std::wstring::npos)
        showInnerTab(window, 2);
    std::printf("pages shown\n");
    return status;
}

}  // namespace

// The page control of the main window itself (pages hold tab controls too).
HWND pageControl(HWND window) {
    for (HWND c = FindWindowExW(window, nullptr, WC_TABCONTROLW, nullptr); c;
         c = FindWindowExW(window, c, WC_TABCONTROLW, nullptr))
        return c;
    return nullptr;
}

// Selects the tab as a click would: the window hears TCN_SELCHANGE.
int showPage(HWND window, int index) {
    HWND tabs = pageControl(window);
    if (!tabs) return fail("main window without its page control");
    SendMessageW(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0);
    if (SendMessageW(tabs, TCM_GETCURSEL, 0, 0) != index) return fail("page not shown");
    std::printf("page %d shown\n", index);
    return 0;
}

int showReportPage(bool files) {
    HWND report = nullptr;
    if (!waitFor(
            [&] {
                return (report = FindWindowW(L"TREP_Form", nullptr)) && IsWindowVisible(report);
            },
            20))
        return fail("no visible report window");
    HWND tabs = child(report, L"SysTabControl32", nullptr);
    if (!tabs) return fail("report window without its pages");
    // The folder page comes first when it exists; the arrow keys move
    // between the tabs as a user's would.
    const bool twoPages = SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0) > 1;
    const int wanted = files && twoPages ? 1 : 0;
    if (SendMessageW(tabs, TCM_GETCURSEL, 0, 0) != wanted) {
        SendMessageW(tabs, WM_KEYDOWN, wanted ? VK_RIGHT : VK_LEFT, 0);
        SendMessageW(tabs, WM_KEYUP, wanted ? VK_RIGHT : VK_LEFT, 0);
    }
    Sleep(300);
    HWND splitter = visibleChild(report, L"KorvSplitter");
    if (!splitter) return fail("no visible splitter");
    RECT r{};
    GetWindowRect(splitter, &r);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const int rise = MulDiv(110, GetDeviceCaps(GetDC(nullptr), LOGPIXELSY), 96);
    // The splitter reads the cursor itself; the pointer moves in its own time.
    SetCursorPos(at.x, at.y);
    Sleep(200);
    SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SetCursorPos(at.x, at.y - rise);
    Sleep(200);
    SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, 0);
    SendMessageW(splitter, WM_LBUTTONUP, 0, 0);
    std::printf("report page shown\n");
    return 0;
}

// Closes the report window as its close box does (it is only hidden), so
// that the main window can be photographed alone.
int hideReport() {
    HWND report = FindWindowW(L"TREP_Form", nullptr);
    if (!report) return fail("no report window");
    PostMessageW(report, WM_CLOSE, 0, 0);
    if (!waitFor([&] { return !IsWindowVisible(report); }, 10))
        return fail("report window still shown");
    return 0;
}

// A real run with failures (see the head of this file).
int failingRun(HWND window, const wchar_t* heldFile, const wchar_t* vanishingFolder) {
    HWND simulate = child(window, L"Button", L"Simulation mode");
    HWND detail = child(window, L"Button", L"Detailed logging");
    HWND apply = child(window, L"Button", L"Apply");
    HWND details = child(window, L"Button", L"Details");
    HWND log = child(window, L"RICHEDIT50W", nullptr);
    if (!simulate || !detail || !apply || !details || !log)
        return fail("main window without its switches, Apply, Details or log");
    // Successes are listed after a real run only with detailed logging.
    if (SendMessageW(detail, BM_GETCHECK, 0, 0) != BST_CHECKED)
        PostMessageW(detail, BM_CLICK, 0, 0);
    if (SendMessageW(simulate, BM_GETCHECK, 0, 0) == BST_CHECKED)
        PostMessageW(simulate, BM_CLICK, 0, 0);
    if (!waitFor(
            [&] {
                return SendMessageW(detail, BM_GETCHECK, 0, 0) == BST_CHECKED &&
                       SendMessageW(simulate, BM_GETCHECK, 0, 0) != BST_CHECKED &&
                       IsWindowEnabled(apply);
            },
            20))
        return fail("detailed logging not ticked or simulation not unticked");

    if (!RemoveDirectoryW(vanishingFolder)) return fail("the folder to vanish could not be removed");
    HANDLE held = CreateFileW(heldFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) return fail("the file to hold could not be opened");
    PostMessageW(apply, BM_CLICK, 0, 0);
    // Apply stays disabled after a run until an option changes; the
    // simulation switch is enabled again when the run has ended.
    const bool ended = waitFor(
        [&] {
            return !IsWindowEnabled(apply) && IsWindowEnabled(simulate) && textLength(log) > 0;
        },
        120);
    CloseHandle(held);
    if (!ended) return fail("the real run did not end");

    PostMessageW(details, BM_CLICK, 0, 0);
    if (!waitFor(
            [&] {
                HWND report = FindWindowW(L"TREP_Form", nullptr);
                return report && IsWindowVisible(report);
            },
            20))
        return fail("Details did not show the report window");
    std::printf("real run with failures ended, report shown\n");
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && lstrcmpW(argv[1], L"report") == 0) {
        if (lstrcmpW(argv[2], L"hide") == 0) return hideReport();
        return showReportPage(lstrcmpW(argv[2], L"files") == 0);
    }
    HWND window = nullptr;
    if (!waitFor(
            [&] { return (window = FindWindowW(L"TMN_Form", nullptr)) && IsWindowVisible(window); },
            60))
        return fail("no visible main window");
    if (argc == 3 && lstrcmpW(argv[1], L"--page") == 0) return showPage(window, _wtoi(argv[2]));
    if (argc == 4 && lstrcmpW(argv[1], L"failures") == 0)
        return failingRun(window, argv[2], argv[3]);
    if (argc > 1) return pages(window, argv[1]);

    HWND simulate = child(window, L"Button", L"Simulation mode");
    HWND apply = child(window, L"Button", L"Apply");
    HWND log = child(window, L"RICHEDIT50W", nullptr);
    if (!simulate || !apply || !log)
        return fail("main window without its simulation switch, Apply or log");

    // Posted, not sent: the window handles a click in its own time.
    if (SendMessageW(simulate, BM_GETCHECK, 0, 0) != BST_CHECKED)
        PostMessageW(simulate, BM_CLICK, 0, 0);
    if (!waitFor(
            [&] {
                return SendMessageW(simulate, BM_GETCHECK, 0, 0) == BST_CHECKED &&
                       IsWindowEnabled(apply);
            },
            20))
        return fail("simulation switch not ticked");

    PostMessageW(apply, BM_CLICK, 0, 0);
    // The run disables the switch and fills the log; the switch is enabled
    // again when the run has ended.
    if (!waitFor([&] { return textLength(log) > 0 && IsWindowEnabled(simulate); }, 120)) {
        std::fprintf(stderr, "korv_demo_driver: log of %d characters, switch %s\n", textLength(log),
                     IsWindowEnabled(simulate) ? "enabled" : "disabled");
        return fail("the run did not end");
    }
    std::printf("run ended\n");
    return 0;
}
