/*
 * Keeps the process-wide failure reporter in a function-local static and routes reports through
 * it. When no reporter is set, or the reporter throws, it falls back to a plain error message box.
 */
#include "sys/win32/guarded.h"

#include <stdexcept>

#include "sys/text_codec.h"

namespace korv::win32 {
namespace {

FailureReporter& Reporter() {
    static FailureReporter reporter;
    return reporter;
}

}  // namespace

std::wstring CurrentExceptionText() {
    try {
        // A bare rethrow with no exception being handled calls std::terminate, which is why this
        // may only run inside a catch block.
        throw;
    } catch (const std::exception& e) {
        const std::wstring text = DecodeUtf8(std::string_view(e.what()));
        // An exception with an empty what() text still gets a readable message.
        return text.empty() ? L"unexpected error" : text;
    } catch (...) {
        return L"unexpected error";
    }
}

void SetFailureReporter(FailureReporter reporter) { Reporter() = std::move(reporter); }

void ReportFailure(HWND window, const std::wstring& text) noexcept {
    try {
        if (Reporter()) {
            Reporter()(window, text);
            return;
        }
    } catch (...) {
        // The reporter itself failed: fall through to the plain box.
    }
    MessageBoxW(window, text.c_str(), L"Korvane", MB_OK | MB_ICONERROR);
}

}  // namespace korv::win32
