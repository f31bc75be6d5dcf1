// A korvapp.exe that never opens its window: see CMakeLists.txt beside it.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {
std::wstring environment(const wchar_t* name) {
    wchar_t value[256] = {};
    DWORD got = GetEnvironmentVariableW(name, value, 256);
    return got && got < 256 ? std::wstring(value, got) : std::wstring();
}
}  // namespace

int wmain() {
    if (environment(L"KORV_STAND_IN") == L"hang") {
        std::wstring ms = environment(L"KORV_STAND_IN_MS");
        Sleep(ms.empty() ? 20000 : static_cast<DWORD>(std::wcstoul(ms.c_str(), nullptr, 10)));
    }
    return 3;
}
