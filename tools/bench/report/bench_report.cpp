// What detailed logging costs a run: the engine over 100,000 files on the
// in-memory volume with the detailed report as its listener, once with
// detailed logging on (a row per file) and once off (no rows), in the same
// process, alternating, so both see the same volume and the same machine
// state. Prints the ratio of their times and the memory of the report that
// holds every row. In the Windows build the listener is the detailed report
// window itself, shown, with its virtual lists over the rows, and the run
// lets window messages through between items as korvapp's runs do.
#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>

#include "core/data.h"
#include "tests/support/memory_registry.h"
#include "ui/message_pump.h"
#include "ui/report_form.h"
#else
#include <sys/resource.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/options.h"
#include "engine/process.h"
#include "report/detailed_report.h"
#include "report/detailed_report_listener.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_time_zone.h"

using namespace korv;

namespace {
// 10,000 folders of 10 files, in 100 groups of 100 folders: the in-memory
// volume answers a single-path look-up by scanning the folder, so larger
// folders would mostly time that scan and make the report's share look
// smaller than it is.
int kFolders = 10000, kFilesPerFolder = 10;
constexpr int kFoldersPerGroup = 100;
constexpr int kRoundsPerMode = 3;

class NoPhotos : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

class FixedClock : public Clock {
public:
    SystemTime localNow() override { return {2024, 5, 1, 6, 12, 0, 0, 0}; }
    FileTime utcNow() override { return {}; }
    uint64_t counter() override { return 1; }
    uint64_t milliseconds() override { return 0; }
};

// The time spent inside the report's listener, the report's own share of a
// run, measured around each call.
class TimedListener : public RunListener {
public:
    explicit TimedListener(RunListener& inner) : inner_(inner) {}
    void Log_Messages(int P_State) override {
        const auto start = std::chrono::steady_clock::now();
        inner_.Log_Messages(P_State);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double seconds = 0;

private:
    RunListener& inner_;
};

// The processor time this process has used so far, user and kernel, in
// seconds. On a machine shared with other work a run's wall-clock time
// mostly follows how often the scheduler lets it run; its own processor
// time does not (though it leaves out what the Wine server does for it).
double CpuSeconds() {
#if defined(_WIN32)
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
#endif
}

double MegaBytes(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The process's working set now and at its peak, in bytes (natively: the
// peak resident set only).
void WorkingSet(size_t& now, size_t& peak) {
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    now = counters.WorkingSetSize;
    peak = counters.PeakWorkingSetSize;
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    now = 0;
    peak = static_cast<size_t>(usage.ru_maxrss) * 1024;
#endif
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    // "hidden" as a third argument: the window holds the rows unseen.
    const bool shown = !(argc == 4 && std::string(argv[3]) == "hidden");
    if (argc >= 3) {
        kFolders = std::atoi(argv[1]);
        kFilesPerFolder = std::atoi(argv[2]);
    }
    test::MemoryFileSystem fs;
    fs.addVolume(L"C:", L"NTFS");
    FileTime stamp;
    systemTimeToFileTime(SystemTime{2020, 1, 3, 1, 12, 0, 0, 0}, stamp);
    for (int f = 0; f < kFolders; ++f) {
        const std::wstring dir = L"C:\\Bench\\Group " + std::to_wstring(f / kFoldersPerGroup) +
                                 L"\\Folder " + std::to_wstring(f) + L"\\";
        for (int i = 0; i < kFilesPerFolder; ++i)
            fs.addFile(dir + L"Holiday picture " + std::to_wstring(i) + L".txt", {}, attr::kArchive,
                       {stamp, stamp, stamp});
    }
    size_t beforeNow = 0, beforePeak = 0;
    WorkingSet(beforeNow, beforePeak);

    test::CentralEuropeTimeZone tz;
    FixedClock clock;
    StandardRandom random;
    FixedDateFormat format;
    NoPhotos photos;
    ProcessServices services{fs, tz, clock, random, format, photos, nullptr};

    // Every run writes: its modified and accessed stamps move an hour on,
    // and the hidden bit is set in one run and cleared in the next.
    TFI fi;
    TFO fo;
    fi.F_SubDir = true;
    fi.F_DateTime = true;
    fi.F_CreatedDate = fi.F_CreatedTime = false;
    fi.F_ModifiedToggle = fi.F_AccessedToggle = true;
    fi.F_ModifiedList = fi.F_AccessedList = date_source::Offset;
    fi.F_OffsetHour = 1;

    const TMessages messages = ResolveMessages(nullptr);
#if defined(_WIN32)
    test::MemoryRegistry registry;
    TData data(registry);
    ui::TREP_Form window({data, nullptr, messages});
    if (!window.Create()) return 2;
    if (shown) window.Show();
    TEnv& env = data.F_Env;
    TSettings& settings = data.F_Settings;
    const DetailedReport& report = window.Report();
    RunListener& listener = window;
    double pumpSeconds = 0;
    const std::function<void()> pump = [&pumpSeconds] {
        const auto start = std::chrono::steady_clock::now();
        ui::ProcessMessages();
        pumpSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const char* holder = shown ? "the shown report window" : "the hidden report window";
#else
    (void)shown;
    TEnv env;
    TSettings settings;
    DetailedReport report;
    DetailedReportListener listener(report, env, settings, messages);
    double pumpSeconds = 0;
    const std::function<void()> pump;
    const char* holder = "the report model";
#endif

    std::vector<double> on, off, insideOn, insideOff, pumpOn, pumpOff, cpuOn, cpuOff;
    size_t rows = 0, modelBytes = 0, afterOnNow = 0, peak = 0;
    uint32_t failed = 0;
    for (int run = 0; run < 2 * kRoundsPerMode; ++run) {
        const bool detail = run % 2 == 0;
        settings.F_OtherDetail = detail;
        fi.F_Hidden = run % 2 == 0 ? cbChecked : cbUnchecked;
        env.F_IntItems = {L"C:\\Bench"};
        TimedListener timed(listener);
        TProcess process(fi, fo, env, services, {&timed}, pump);
        pumpSeconds = 0;
        const double cpuStart = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        process.Execute();
        (detail ? cpuOn : cpuOff).push_back(CpuSeconds() - cpuStart);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        (detail ? on : off).push_back(seconds);
        (detail ? insideOn : insideOff).push_back(timed.seconds);
        (detail ? pumpOn : pumpOff).push_back(pumpSeconds);
        failed += env.F_RunFIFailed;
        if (detail) {
            rows = report.page(ItemKind::File).rowCount();
            modelBytes = report.memoryBytes();
            WorkingSet(afterOnNow, peak);
        }
    }

    const double files = static_cast<double>(kFolders) * kFilesPerFolder;
    const double tOn = Median(on), tOff = Median(off);
    std::printf("files per run              %.0f (%d runs per mode, alternating; medians)\n", files,
                kRoundsPerMode);
    std::printf("rows held by               %s\n", holder);
    std::printf("detailed logging off       %.3f s  %.2f us/file\n", tOff, tOff / files * 1e6);
    std::printf("detailed logging on        %.3f s  %.2f us/file\n", tOn, tOn / files * 1e6);
    std::printf("ratio on/off               %.3f  (goal < 1.10)\n", tOn / tOff);
    std::printf("processor time             on %.3f s, off %.3f s, ratio %.3f\n", Median(cpuOn),
                Median(cpuOff), Median(cpuOn) / Median(cpuOff));
    std::printf("inside the report listener on %.3f s  %.2f us/file, off %.3f s  %.2f us/file\n",
                Median(insideOn), Median(insideOn) / files * 1e6, Median(insideOff),
                Median(insideOff) / files * 1e6);
#if defined(_WIN32)
    // The message pump is the same in both modes, but each look into the
    // message queue is a round trip to the Wine server, whose speed follows
    // the machine's load; the run without it shows the report's own cost.
    std::vector<double> onWithout, offWithout;
    for (size_t i = 0; i < on.size(); ++i) onWithout.push_back(on[i] - pumpOn[i]);
    for (size_t i = 0; i < off.size(); ++i) offWithout.push_back(off[i] - pumpOff[i]);
    std::printf("window messages between items on %.3f s, off %.3f s\n", Median(pumpOn),
                Median(pumpOff));
    std::printf("without the messages       on %.3f s, off %.3f s, ratio %.3f\n", Median(onWithout),
                Median(offWithout), Median(onWithout) / Median(offWithout));
#endif
    std::printf("report rows held           %zu\n", rows);
    std::printf("report model memory        %.1f MB  (%.0f bytes/row)\n", MegaBytes(modelBytes),
                rows ? static_cast<double>(modelBytes) / static_cast<double>(rows) : 0.0);
#if defined(_WIN32)
    std::printf("working set                %.1f MB with the volume, %.1f MB with the rows too\n",
                MegaBytes(beforeNow), MegaBytes(afterOnNow));
#endif
    std::printf("peak working set           %.1f MB (in-memory volume of %.0f files included)\n",
                MegaBytes(peak), files);
    std::printf("failed items               %u\n", failed);
    return failed == 0 && rows == static_cast<size_t>(files) ? 0 : 1;
}
