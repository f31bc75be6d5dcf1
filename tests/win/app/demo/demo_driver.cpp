// korv_demo_driver: plays the user of the demo (tools/run-demo.sh). It waits
// for korvapp's main window, ticks "Simulation mode" so that the demo files
// stay as they are, presses Apply and returns once the run has ended, so the
// window can be photographed with its log. Exit code 0 on success; 1 with a
// line on stderr when a step did not happen in time.
//
// "korv_demo_driver report folders|files" instead brings the detailed report
// window's page to the front and drags its splitter up, so that the failure
// area shows below the list; "report hide" closes that window again.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <string>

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

}  // namespace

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
