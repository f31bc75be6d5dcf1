// korv_demo_driver: plays the user of the demo (tools/run-demo.sh). It waits
// for korvapp's main window, ticks "Simulation mode" so that the demo files
// stay as they are, presses Apply and returns once the run has ended, so the
// window can be photographed with its log. Exit code 0 on success; 1 with a
// line on stderr when a step did not happen in time.
// With "--page N" it only makes the main window show its N-th page (0 the
// first tab), for a screenshot of that page.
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

int fail(const char* what) {
    std::fprintf(stderr, "korv_demo_driver: %s\n", what);
    return 1;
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

int wmain(int argc, wchar_t** argv) {
    HWND window = nullptr;
    if (!waitFor(
            [&] { return (window = FindWindowW(L"TMN_Form", nullptr)) && IsWindowVisible(window); },
            60))
        return fail("no visible main window");
    if (argc == 3 && lstrcmpW(argv[1], L"--page") == 0) return showPage(window, _wtoi(argv[2]));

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
