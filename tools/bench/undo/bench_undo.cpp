// Times the undo of a journaled run over 20,000 files (20 folders of 1,000;
// the first argument sets the folders, the second the rounds) three ways in
// the same process, the passes interleaved:
// - without a progress call;
// - with the window's call: a tick check, and every 10 ms a pump of the
//   thread's messages (PeekMessageW until the queue is empty);
// - with that pump after every item.
// Before each undo a journaled run hides every file and moves its modified
// stamp by an hour; only the undo is timed, and each pass's time is printed,
// as the machine's load may swamp the difference. The ratios of the best and
// of the summed passes to the undo without a progress call are what the
// call costs; the calls alone, made as often as a pass makes them, are timed
// too and set beside the best plain pass.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/env.h"
#include "engine/process.h"
#include "engine/undo/journal_file.h"
#include "engine/undo/undo_recorder.h"
#include "engine/undo/undo_run.h"
#include "sys/random.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_clock.h"
#include "sys/win32/win32_file_system.h"
#include "sys/win32/win32_time_zone.h"
#include "tools/bench/file_tree.h"

using namespace korv;

namespace {
int kFolders = 20;
constexpr int kFilesPerFolder = 1000;

class NoPhotos : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

enum class Call { None, Ticked, EveryItem };

// The call the window makes after each item, or a stand-in for it.
UndoProgress MakeProgress(Call call, ULONGLONG& last, size_t& pumped) {
    if (call == Call::Ticked)
        return [&](size_t, size_t, const std::wstring&) {
            const ULONGLONG now = GetTickCount64();
            if (now - last < 10) return;
            last = now;
            ++pumped;
            Pump();
        };
    if (call == Call::EveryItem)
        return [&](size_t, size_t, const std::wstring&) {
            ++pumped;
            Pump();
        };
    return {};
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) kFolders = std::max(1, _wtoi(argv[1]));
    const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 5;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"korv-bench-undo-" +
                              std::to_wstring(GetCurrentProcessId());
    const std::wstring journals = root + L"-journal";
    bench::MakeTree(root, kFolders, kFilesPerFolder);

    TFI fi;
    TFO fo;
    fi.F_SubDir = true;
    fi.F_Hidden = cbChecked;
    fi.F_DateTime = true;
    fi.F_ModifiedToggle = true;
    fi.F_ModifiedList = 15;
    fi.F_OffsetHour = 1;
    Win32FileSystem fs;
    Win32TimeZone tz;
    Win32Clock clock;
    StandardRandom random;
    Win32DateFormat format;
    NoPhotos photos;

    const Call calls[] = {Call::None, Call::Ticked, Call::EveryItem};
    double seconds[3] = {}, best[3] = {1e9, 1e9, 1e9};
    size_t restored[3] = {}, items[3] = {}, pumps[3] = {};
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 3; ++k) {
            // Each round in another order, so that no way is always first.
            const int which = (k + round) % 3;
            UndoRecorder recorder(fs, clock, journals, GetCurrentProcessId());
            ProcessServices services{fs,     tz,      clock,   random,   format,
                                     photos, nullptr, nullptr, &recorder};
            TEnv env;
            env.F_IntItems = {root};
            TProcess(fi, fo, env, services, {}).Execute();
            std::vector<JournalRecord> records;
            ReadJournal(fs, journals + L"\\" + recorder.journalName(), records);

            ULONGLONG last = 0;
            const UndoProgress progress = MakeProgress(calls[which], last, pumps[which]);
            const auto start = std::chrono::steady_clock::now();
            const UndoReport report = UndoRecords(fs, records, journals, false, progress);
            const double took = bench::Seconds(start);
            seconds[which] += took;
            best[which] = std::min(best[which], took);
            std::printf("round %d  way %d  %.3f s\n", round, which, took);
            items[which] += report.items.size();
            for (const auto& r : report.items)
                restored[which] += r.outcome == UndoOutcome::Restored;
        }
    }
    // The calls alone, as often as a pass makes them: less exposed to the
    // machine's load than the difference of two passes.
    const size_t perPass = items[0] / rounds;
    double alone[3] = {0, 1e9, 1e9};
    const std::wstring path = bench::TreeFile(root, 0, 0);
    for (int round = 0; round < rounds; ++round) {
        for (int which = 1; which < 3; ++which) {
            ULONGLONG last = 0;
            size_t pumped = 0;
            const UndoProgress progress = MakeProgress(calls[which], last, pumped);
            const auto start = std::chrono::steady_clock::now();
            for (size_t i = 1; i <= perPass; ++i) progress(i, perPass, path);
            alone[which] = std::min(alone[which], bench::Seconds(start));
        }
    }
    bench::RemoveTree(root, kFolders, kFilesPerFolder);
    for (const std::wstring& name : JournalFolder(fs, journals).Journals())
        DeleteFileW((journals + L"\\" + name).c_str());
    RemoveDirectoryW(journals.c_str());

    const char* names[] = {"undo, no progress call", "undo, ticked pump (10 ms)",
                           "undo, pump every item"};
    std::printf("files per pass             %d (%d passes each, interleaved)\n",
                kFolders * kFilesPerFolder, rounds);
    for (int k = 0; k < 3; ++k)
        std::printf("%-26s %.3f s  %.1f us/item  %zu of %zu restored  %zu pumps\n", names[k],
                    seconds[k], seconds[k] / double(items[k]) * 1e6, restored[k], items[k],
                    pumps[k]);
    std::printf("ratio ticked/none          %.3f (best passes %.3f)\n", seconds[1] / seconds[0],
                best[1] / best[0]);
    std::printf("ratio every-item/none      %.3f (best passes %.3f)\n", seconds[2] / seconds[0],
                best[2] / best[0]);
    for (int k = 1; k < 3; ++k)
        std::printf("%-26s %.4f s a pass alone, %.2f us/item, %.2f %% of the best plain pass\n",
                    k == 1 ? "call alone, ticked" : "call alone, every item", alone[k],
                    alone[k] / double(perPass) * 1e6, alone[k] / best[0] * 100);
    return restored[0] == items[0] && restored[1] == items[1] && restored[2] == items[2] ? 0 : 1;
}
