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
// is printed. A last pass of each runs through a counting file system, which
// prints the calls per file and the time spent in them, and the time spent
// in the journal's own calls.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "core/env.h"
#include "engine/process.h"
#include "engine/undo/undo_recorder.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_clock.h"
#include "sys/win32/win32_file_system.h"
#include "sys/win32/win32_time_zone.h"
#include "tools/bench/file_tree.h"

using namespace korv;

namespace {
// Folders of the tree; the first argument may lower it on a busy machine.
int kFolders = 20;
constexpr int kFilesPerFolder = 1000;

class NoPhotos : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

// Calls and seconds per FileSystem operation, kept by name.
struct CallTally {
    std::map<std::string, std::pair<uint64_t, double>> calls;
    struct Scope {
        CallTally& tally;
        const char* name;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        ~Scope() {
            auto& entry = tally.calls[name];
            ++entry.first;
            entry.second += bench::Seconds(start);
        }
    };
};

// Forwards to the real file system, counting and timing every call; the
// handles it returns are the real ones, and their own calls are not counted.
class CountingFileSystem final : public FileSystem {
public:
    CountingFileSystem(FileSystem& real, CallTally& tally) : real_(real), tally_(tally) {}
    std::unique_ptr<DirSearch> findFirst(const std::wstring& p, FindData& f,
                                         ErrorCode& e) override {
        CallTally::Scope s{tally_, "findFirst"};
        return real_.findFirst(p, f, e);
    }
    ErrorCode volumeFileSystemName(const std::wstring& r, std::wstring& n) override {
        CallTally::Scope s{tally_, "volumeFileSystemName"};
        return real_.volumeFileSystemName(r, n);
    }
    ErrorCode getAttributes(const std::wstring& p, uint32_t& a) override {
        CallTally::Scope s{tally_, "getAttributes"};
        return real_.getAttributes(p, a);
    }
    ErrorCode getAttributesEx(const std::wstring& p, FindData& out) override {
        CallTally::Scope s{tally_, "getAttributesEx"};
        return real_.getAttributesEx(p, out);
    }
    ErrorCode setAttributes(const std::wstring& p, uint32_t a) override {
        CallTally::Scope s{tally_, "setAttributes"};
        return real_.setAttributes(p, a);
    }
    std::unique_ptr<ItemHandle> openItem(const std::wstring& p, uint32_t m, ErrorCode& e) override {
        CallTally::Scope s{tally_, "openItem"};
        return real_.openItem(p, m, e);
    }
    std::unique_ptr<File> openFile(const std::wstring& p, FileAccess a, uint32_t m, Disposition d,
                                   ErrorCode& e) override {
        CallTally::Scope s{tally_, "openFile"};
        return real_.openFile(p, a, m, d, e);
    }
    ErrorCode moveFile(const std::wstring& f, const std::wstring& t) override {
        CallTally::Scope s{tally_, "moveFile"};
        return real_.moveFile(f, t);
    }
    ErrorCode replaceFile(const std::wstring& a, const std::wstring& b) override {
        CallTally::Scope s{tally_, "replaceFile"};
        return real_.replaceFile(a, b);
    }
    ErrorCode deleteFile(const std::wstring& p) override {
        CallTally::Scope s{tally_, "deleteFile"};
        return real_.deleteFile(p);
    }
    ErrorCode createDirectory(const std::wstring& p) override {
        CallTally::Scope s{tally_, "createDirectory"};
        return real_.createDirectory(p);
    }
    ErrorCode removeDirectory(const std::wstring& p) override {
        CallTally::Scope s{tally_, "removeDirectory"};
        return real_.removeDirectory(p);
    }
    std::wstring errorText(ErrorCode c) override { return real_.errorText(c); }
    ErrorCode finalPath(const std::wstring& p, std::wstring& o) override {
        CallTally::Scope s{tally_, "finalPath"};
        return real_.finalPath(p, o);
    }
    ErrorCode fileIdentity(const std::wstring& p, uint32_t& v, uint64_t& id) override {
        CallTally::Scope s{tally_, "fileIdentity"};
        return real_.fileIdentity(p, v, id);
    }

private:
    FileSystem& real_;
    CallTally& tally_;
};

// Times the journal's own calls (file-system calls made inside them included).
class TimedJournal final : public RunJournal {
public:
    TimedJournal(RunJournal& real, CallTally& tally) : real_(real), tally_(tally) {}
    ErrorCode Begin() override {
        CallTally::Scope s{tally_, "journal Begin"};
        return real_.Begin();
    }
    ErrorCode Intent(const std::wstring& path, uint32_t parts, const FindData* found,
                     ItemHandle* opened) override {
        CallTally::Scope s{tally_, "journal Intent"};
        return real_.Intent(path, parts, found, opened);
    }
    void Done(const std::wstring& finalPath) override {
        CallTally::Scope s{tally_, "journal Done"};
        real_.Done(finalPath);
    }
    void End() override {
        CallTally::Scope s{tally_, "journal End"};
        real_.End();
    }
    std::wstring Folder() const override { return real_.Folder(); }

private:
    RunJournal& real_;
    CallTally& tally_;
};

void PrintTally(const char* title, const CallTally& tally, double files) {
    std::printf("%s\n", title);
    for (const auto& [name, entry] : tally.calls)
        std::printf("  %-22s %6.2f calls/file  %7.1f us/file\n", name.c_str(),
                    double(entry.first) / files, entry.second / files * 1e6);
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
    bench::MakeTree(root, kFolders, kFilesPerFolder);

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
        minimal += bench::Seconds(start);
        hide = !hide;

        start = std::chrono::steady_clock::now();
        volumeKnown = false;
        CallsLoop(root, shift, hide, 2, volumeKnown);
        lookUps += bench::Seconds(start);
        hide = !hide;

        fi.F_Hidden = hide ? cbChecked : cbUnchecked;
        TEnv env;
        env.F_IntItems = {root};
        TProcess process(fi, fo, env, services, {});
        start = std::chrono::steady_clock::now();
        process.Execute();
        engine += bench::Seconds(start);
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
        journaled += bench::Seconds(start);
        hide = !hide;
        processed += journaledEnv.F_RunFISuccess;
        failed += journaledEnv.F_RunFIFailed;
        WIN32_FILE_ATTRIBUTE_DATA info{};
        if (GetFileAttributesExW((journals + L"\\" + recorder.journalName()).c_str(),
                                 GetFileExInfoStandard, &info))
            journalBytes = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    }
    // One more pass of each through the counting file system.
    CallTally plainCalls, journalCalls;
    for (int journaledPass = 0; journaledPass < 2; ++journaledPass) {
        CallTally& tally = journaledPass ? journalCalls : plainCalls;
        CountingFileSystem counting(fs, tally);
        ProcessServices countedServices{counting, tz, clock, random, format, photos, nullptr};
        UndoRecorder recorder(counting, clock, journals, GetCurrentProcessId());
        TimedJournal timed(recorder, tally);
        if (journaledPass) countedServices.journal = &timed;
        fi.F_Hidden = hide ? cbChecked : cbUnchecked;
        TEnv env;
        env.F_IntItems = {root};
        TProcess(fi, fo, env, countedServices, {}).Execute();
        hide = !hide;
    }
    bench::RemoveTree(root, kFolders, kFilesPerFolder);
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
    PrintTally("file-system calls, engine without journal", plainCalls, kFolders * kFilesPerFolder);
    PrintTally("file-system calls, engine with journal", journalCalls, kFolders * kFilesPerFolder);
    return failed == 0 ? 0 : 1;
}
