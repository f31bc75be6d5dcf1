// A fresh folder under the temp path, removed with its content at the end.
#pragma once

#include <windows.h>

#include <string>

namespace korv::test {

// The constructor creates the folder and the destructor removes it with all its content. Copying
// is deleted so only one owner ever removes the folder.
class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, base);
        // The serial is shared by every instance in the process, and together with the process id
        // it keeps names apart across runs. The loop moves on only while the name already exists;
        // any other error ends it with path_ naming a folder that was not created.
        static int serial = 0;
        for (;;) {
            path_ = std::wstring(base) + L"korv-sys-" + std::to_wstring(GetCurrentProcessId()) +
                    L"-" + std::to_wstring(++serial);
            if (CreateDirectoryW(path_.c_str(), nullptr)) break;
            if (GetLastError() != ERROR_ALREADY_EXISTS) break;
        }
    }
    // The verbatim prefix lets removal reach trees deeper than MAX_PATH, such as those the
    // long-path tests build.
    ~TempFolder() { removeAll(L"\\\\?\\" + path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    static void removeAll(const std::wstring& folder) {
        WIN32_FIND_DATAW w;
        HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &w);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = w.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = folder + L"\\" + name;
                // Clearing attributes first lets read-only files and folders be deleted.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (w.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                    RemoveDirectoryW(full.c_str());  // a link: never its target's content
                else if (w.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeAll(full);
                else
                    DeleteFileW(full.c_str());
            } while (FindNextFileW(h, &w));
            FindClose(h);
        }
        // The folder's own attributes are cleared and it is removed only after its content is
        // gone, since RemoveDirectoryW needs an empty folder.
        SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
};

}  // namespace korv::test
