// Times one engine run over 20,000 files (20 folders of 1,000) and, in the
// same process, a minimal loop that makes the same system calls per file:
// the walk's FindFirstFileW/FindNextFileW, two snapshot look-ups, CreateFileW,
// SetFileTime, CloseHandle and SetFileAttributesW, and the volume query once
// per run (the engine asks it once per drive). The
// ratio is the engine's own cost on top of the calls it cannot avoid.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/env.h"
#include "engine/process.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_clock.h"
#include "sys/win32/win32_file_system.h"
#include "sys/win32/win32_time_zone.h"

using namespace korv;

namespace {
constexpr int kFolders = 20, kFilesPerFolder = 1000;

class NoPhotos : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void MakeTree(const std::wstring& root) {
    CreateDirectoryW(root.c_str(), nullptr);
    for (int f = 0; f < kFolders; ++f) {
        const std::wstring dir = root + L"\\d" + std::to_wstring(f);
        CreateDirectoryW(dir.c_str(), nullptr);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const std::wstring path = dir + L"\\file" + std::to_wstring(i) + L".txt";
            HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            CloseHandle(h);
        }
    }
}

void RemoveTree(const std::wstring& root) {
    for (int f = 0; f < kFolders; ++f) {
        const std::wstring dir = root + L"\\d" + std::to_wstring(f);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const std::wstring path = dir + L"\\file" + std::to_wstring(i) + L".txt";
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
        RemoveDirectoryW(dir.c_str());
    }
    RemoveDirectoryW(root.c_str());
}

// What the engine does per file, with nothing around it.
void SameCallsLoop(const std::wstring& folder, FILETIME shift, bool& volumeKnown) {
    WIN32_FIND_DATAW fd;
    HANDLE search = FindFirstFileW((folder + L"\\*.*").c_str(), &fd);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        WIN32_FIND_DATAW one;
        for (int snapshot = 0; snapshot < 2; ++snapshot) {
            HANDLE h = FindFirstFileW(path.c_str(), &one);
            if (h != INVALID_HANDLE_VALUE) FindClose(h);
        }
        if (one.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            SameCallsLoop(path, shift, volumeKnown);
            continue;
        }
        if (!volumeKnown) {
            wchar_t volume[MAX_PATH + 1], fsName[MAX_PATH + 1];
            DWORD serial, maxLen, flags;
            GetVolumeInformationW((path.substr(0, 2) + L"\\").c_str(), volume, MAX_PATH + 1,
                                  &serial, &maxLen, &flags, fsName, MAX_PATH + 1);
            volumeKnown = true;
        }
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            SetFileTime(h, &one.ftCreationTime, &shift, &shift);
            CloseHandle(h);
        }
        SetFileAttributesW(path.c_str(), one.dwFileAttributes | FILE_ATTRIBUTE_HIDDEN);
    } while (FindNextFileW(search, &fd));
    FindClose(search);
}
}  // namespace

int wmain() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"korv-bench-engine-" + std::to_wstring(GetCurrentProcessId());
    MakeTree(root);

    TFI fi;
    TFO fo;
    fi.F_SubDir = true;
    fi.F_Hidden = cbChecked;
    fi.F_DateTime = true;
    fi.F_CreatedToggle = fi.F_ModifiedToggle = fi.F_AccessedToggle = true;
    fi.F_ModifiedList = fi.F_AccessedList = 15;
    fi.F_OffsetHour = 1;
    Win32FileSystem fs;
    Win32TimeZone tz;
    Win32Clock clock;
    StandardRandom random;
    Win32DateFormat format;
    NoPhotos photos;
    ProcessServices services{fs, tz, clock, random, format, photos, nullptr};
    SYSTEMTIME st{2021, 3, 0, 4, 5, 6, 7, 0};
    FILETIME shift;
    SystemTimeToFileTime(&st, &shift);

    double engine = 0, reference = 0;
    uint32_t processed = 0, failed = 0;
    for (int round = 0; round < 2; ++round) {
        auto start = std::chrono::steady_clock::now();
        bool volumeKnown = false;
        SameCallsLoop(root, shift, volumeKnown);
        reference += Seconds(start);

        TEnv env;
        env.F_IntItems = {root};
        TProcess process(fi, fo, env, services, {});
        start = std::chrono::steady_clock::now();
        process.Execute();
        engine += Seconds(start);
        processed += env.F_RunFISuccess;
        failed += env.F_RunFIFailed;
    }
    RemoveTree(root);

    const double items = 2.0 * kFolders * kFilesPerFolder;
    std::printf("files per run        %d (2 runs each, interleaved)\n", kFolders * kFilesPerFolder);
    std::printf("engine processed     %u ok, %u failed\n", processed, failed);
    std::printf("engine               %.3f s  %.1f us/file\n", engine, engine / items * 1e6);
    std::printf("same system calls    %.3f s  %.1f us/file\n", reference, reference / items * 1e6);
    std::printf("ratio engine/calls   %.2f\n", engine / reference);
    return failed == 0 ? 0 : 1;
}
