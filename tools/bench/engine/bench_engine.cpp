// Times engine runs over 20,000 files (20 folders of 1,000; the first argument
// sets the folders), each hiding or showing every file and moving its modified
// stamp by an hour, beside two
// loops in the same process:
// - the minimal loop: the calls no run can avoid, the walk's
//   FindFirstFileW/FindNextFileW, CreateFileW, SetFileTime, CloseHandle and
//   SetFileAttributesW, and the volume query once per run;
// - the look-up loop: the same plus two single-path FindFirstFileW look-ups
//   per item, the calls an engine makes that snapshots every item twice.
// The ratio to the minimal loop is what the engine costs on top of the work
// itself; the one to the look-up loop compares it with snapshots taken by
// looking every item up. Passes alternate between hiding and showing, so
// that every pass changes every file's attributes. The engine runs twice per
// round, without and with the undo journal, and the journal's size per pass
// is printed.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/env.h"
#include "engine/process.h"
#include "engine/undo/undo_recorder.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_clock.h"
#include "sys/win32/win32_file_system.h"
#include "sys/win32/win32_time_zone.h"

using namespace korv;

namespace {
// Folders of the tree; the first argument may lower it on a busy machine.
int kFolders = 20;
constexpr int kFilesPerFolder = 1000;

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

// The calls of a run over the tree, with nothing around them; `lookUps`
// single-path searches per item.
void CallsLoop(const std::wstring& folder, FILETIME shift, bool hide, int lookUps,
               bool& volumeKnown) {
    WIN32_FIND_DATAW fd;
    HANDLE search = FindFirstFileW((folder + L"\\*.*").c_str(), &fd);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        WIN32_FIND_DATAW one = fd;
        for (int snapshot = 0; snapshot < lookUps; ++snapshot) {
            HANDLE h = FindFirstFileW(path.c_str(), &one);
            if (h != INVALID_HANDLE_VALUE) FindClose(h);
        }
        if (one.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CallsLoop(path, shift, hide, lookUps, volumeKnown);
            continue;
        }
        if (!volumeKnown) {
            wchar_t volume[MAX_PATH + 1], fsName[MAX_PATH + 1];
            DWORD serial, maxLen, flags;
            GetVolumeInformationW((path.substr(0, 2) + L"\\").c_str(), volume, MAX_PATH + 1,
                                  &serial, &maxLen, &flags, fsName, MAX_PATH + 1);
            volumeKnown = true;
        }
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            SetFileTime(h, &one.ftCreationTime, &shift, &shift);
            CloseHandle(h);
        }
        const DWORD word = hide ? one.dwFileAttributes | FILE_ATTRIBUTE_HIDDEN
                                : one.dwFileAttributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN};
        SetFileAttributesW(path.c_str(), word);
    } while (FindNextFileW(search, &fd));
    FindClose(search);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) kFolders = std::max(1, _wtoi(argv[1]));
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"korv-bench-engine-" +
                              std::to_wstring(GetCurrentProcessId());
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

    constexpr int kRounds = 3;
    double engine = 0, journaled = 0, minimal = 0, lookUps = 0;
    uint32_t processed = 0, failed = 0;
    uint64_t journalBytes = 0;
    const std::wstring journals = root + L"-undo";
    bool hide = true;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        bool volumeKnown = false;
        CallsLoop(root, shift, hide, 0, volumeKnown);
        minimal += Seconds(start);
        hide = !hide;

        start = std::chrono::steady_clock::now();
        volumeKnown = false;
        CallsLoop(root, shift, hide, 2, volumeKnown);
        lookUps += Seconds(start);
        hide = !hide;

        fi.F_Hidden = hide ? cbChecked : cbUnchecked;
        TEnv env;
        env.F_IntItems = {root};
        TProcess process(fi, fo, env, services, {});
        start = std::chrono::steady_clock::now();
        process.Execute();
        engine += Seconds(start);
        hide = !hide;
        processed += env.F_RunFISuccess;
        failed += env.F_RunFIFailed;

        // The same run, journaled as every real run of the program is.
        fi.F_Hidden = hide ? cbChecked : cbUnchecked;
        TEnv journaledEnv;
        journaledEnv.F_IntItems = {root};
        UndoRecorder recorder(fs, clock, journals, GetCurrentProcessId());
        ProcessServices withJournal = services;
        withJournal.journal = &recorder;
        TProcess journaledProcess(fi, fo, journaledEnv, withJournal, {});
        start = std::chrono::steady_clock::now();
        journaledProcess.Execute();
        journaled += Seconds(start);
        hide = !hide;
        processed += journaledEnv.F_RunFISuccess;
        failed += journaledEnv.F_RunFIFailed;
        WIN32_FILE_ATTRIBUTE_DATA info{};
        if (GetFileAttributesExW((journals + L"\\" + recorder.journalName()).c_str(),
                                 GetFileExInfoStandard, &info))
            journalBytes = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    }
    RemoveTree(root);
    for (const std::wstring& name : JournalFolder(fs, journals).Journals())
        DeleteFileW((journals + L"\\" + name).c_str());
    RemoveDirectoryW(journals.c_str());

    const double items = double(kRounds) * kFolders * kFilesPerFolder;
    std::printf("files per pass           %d (%d passes each, interleaved)\n",
                kFolders * kFilesPerFolder, kRounds);
    std::printf("engine processed         %u ok, %u failed\n", processed, failed);
    std::printf("engine                   %.3f s  %.1f us/file\n", engine, engine / items * 1e6);
    std::printf("engine with undo journal %.3f s  %.1f us/file\n", journaled,
                journaled / items * 1e6);
    std::printf("journal of one pass      %llu bytes (%.1f per file)\n",
                static_cast<unsigned long long>(journalBytes),
                double(journalBytes) / (kFolders * kFilesPerFolder));
    std::printf("extra time of journal    %.1f %%\n", (journaled / engine - 1) * 100);
    std::printf("minimal loop             %.3f s  %.1f us/file\n", minimal, minimal / items * 1e6);
    std::printf("loop with 2 look-ups     %.3f s  %.1f us/file\n", lookUps, lookUps / items * 1e6);
    std::printf("ratio engine/minimal     %.2f\n", engine / minimal);
    std::printf("ratio engine/look-ups    %.2f\n", engine / lookUps);
    std::printf("ratio look-ups/minimal   %.2f\n", lookUps / minimal);
    return failed == 0 ? 0 : 1;
}
