/*
 * Routes failures caught by guarded callbacks to a per-window log, or else to an error box. It
 * keeps one process-wide list that pairs each top-level window with its log function.
 */
#include "ui/failure_report.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "sys/win32/guarded.h"
#include "ui/message_box.h"

namespace korv::ui {

namespace {
using Log = std::function<void(const std::wstring&)>;

std::vector<std::pair<HWND, Log>>& logs() {
    static std::vector<std::pair<HWND, Log>> instance;
    return instance;
}

// The failure goes to the log of the window's root. If that root has no log or is no longer a
// window, an error box is shown instead, unowned when the root is gone.
void report(HWND window, const std::wstring& text) {
    HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
    auto& all = logs();
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.first == root; });
    if (it != all.end() && IsWindow(root)) {
        // A copy: the log may remove itself while it writes.
        Log log = it->second;
        log(text);
        return;
    }
    ShowError(root && IsWindow(root) ? root : nullptr, text);
}
}  // namespace

void InstallFailureReporter() { win32::SetFailureReporter(report); }

void SetFailureLog(HWND topLevel, Log log) {
    auto& all = logs();
    all.erase(
        std::remove_if(all.begin(), all.end(), [&](const auto& e) { return e.first == topLevel; }),
        all.end());
    // Any old entry is erased first, so each window has at most one log. An empty function
    // therefore only removes the window's log.
    if (log) all.emplace_back(topLevel, std::move(log));
}

}  // namespace korv::ui
