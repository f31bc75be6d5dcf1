// What the Windows benchmarks share: the tree they run over (`folders`
// folders of `filesPerFolder` empty files under one root) and the clock.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>

namespace korv::bench {

// Folder f of the tree is the root plus \d<f>, so folder 3 under C:\t is C:\t\d3.
inline std::wstring TreeFolder(const std::wstring& root, int f) {
    return root + L"\\d" + std::to_wstring(f);
}

// File i of folder f, e.g. f = 3 and i = 12 give root\d3\file12.txt; RemoveTree finds files only
// by this name, so both must build it the same way.
inline std::wstring TreeFile(const std::wstring& root, int f, int i) {
    return TreeFolder(root, f) + L"\\file" + std::to_wstring(i) + L".txt";
}

// CREATE_ALWAYS makes each file empty, and on a rerun over an existing root it truncates the file
// instead of failing; no call's result is checked.
inline void MakeTree(const std::wstring& root, int folders, int filesPerFolder) {
    CreateDirectoryW(root.c_str(), nullptr);
    for (int f = 0; f < folders; ++f) {
        CreateDirectoryW(TreeFolder(root, f).c_str(), nullptr);
        for (int i = 0; i < filesPerFolder; ++i) {
            HANDLE h = CreateFileW(TreeFile(root, f, i).c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            CloseHandle(h);
        }
    }
}

// Deletes only the names MakeTree builds, so it needs the same counts. Attributes are set to
// normal first, which clears a read-only bit DeleteFileW would refuse.
inline void RemoveTree(const std::wstring& root, int folders, int filesPerFolder) {
    for (int f = 0; f < folders; ++f) {
        for (int i = 0; i < filesPerFolder; ++i) {
            const std::wstring path = TreeFile(root, f, i);
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
        RemoveDirectoryW(TreeFolder(root, f).c_str());
    }
    RemoveDirectoryW(root.c_str());
}

// Uses the steady clock, so changes to the system clock do not skew timings.
inline double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace korv::bench
