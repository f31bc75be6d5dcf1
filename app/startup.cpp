#include "app/startup.h"

#include <commctrl.h>

#include "app/information_box.h"
#include "app/launch_checks.h"
#include "lang/messages.h"

namespace korv::app {

namespace {
constexpr wchar_t kMainClass[] = L"TMN_Form";

LRESULT CALLBACK mainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

int RunKorvapp(HINSTANCE instance, const StartupHooks& hooks) {
    auto inform = hooks.showInformation ? hooks.showInformation : ShowInformationBox;
    TMessages messages = ResolveMessages(nullptr);

    const std::vector<std::wstring> args = CommandLineArguments();
    const bool commandLineMode = args.size() == 1;
    if (!commandLineMode && !LaunchEventExists()) {
        inform(messages.MSG_GLLaunchHint);
        return 0;
    }
    DisableWow64Redirection();

    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = mainProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainClass;
    if (!RegisterClassExW(&wc)) return 1;
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, kMainClass, kApplicationTitle,
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 480, 560, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    if (hooks.windowsCreated) hooks.windowsCreated(window, commandLineMode);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (hooks.finished) hooks.finished();
    return static_cast<int>(msg.wParam);
}

}  // namespace korv::app
