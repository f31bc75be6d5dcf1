/*
 * Keeps the DLL's module handle and its lock count in file-level globals and works out the DLL's
 * own path from that handle. ModulePath doubles a buffer, starting at MAX_PATH, until the whole
 * name fits. ModuleFolder then cuts that path after its last backslash.
 */
#include "shellext/module.h"

namespace korv::ext {

namespace {
HMODULE g_module = nullptr;
LONG g_locks = 0;
}  // namespace

void SetModuleHandle(HMODULE module) { g_module = module; }
HMODULE ModuleHandle() { return g_module; }

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        DWORD got = GetModuleFileNameW(g_module, path.data(), static_cast<DWORD>(path.size()));
        if (got == 0) return {};
        // A cut name fills the buffer exactly; try again with more room.
        if (got < path.size() && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            path.resize(got);
            return path;
        }
        // Past 32768 characters the loop stops with an empty string instead of growing further.
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

std::wstring ModuleFolder() {
    std::wstring path = ModulePath();
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

void LockModule() { InterlockedIncrement(&g_locks); }
void UnlockModule() { InterlockedDecrement(&g_locks); }
// Comparing with 0 and swapping in 0 never changes the count, so the call serves as an atomic
// read.
long ModuleLocks() { return InterlockedCompareExchange(&g_locks, 0, 0); }

}  // namespace korv::ext
