// A real run of the engine on the in-memory volume, with the detailed report
// as its listener: what the report window and the export are fed in use.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/options.h"
#include "engine/process.h"
#include "report/detailed_report.h"
#include "report/detailed_report_listener.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_time_zone.h"

namespace korv {

// Shared ground for report tests: one clock, time zone, in-memory C: volume and report, with Run
// starting a TProcess whose only listener fills that report.
class ReportRunTest : public ::testing::Test {
protected:
    ReportRunTest() {
        SystemTime now{2024, 1, 1, 15, 9, 30, 0, 0};
        FileTime utc;
        systemTimeToFileTime(now, utc);
        clock.setLocal(now);
        // The same fields, converted with no time zone applied, become the clock's UTC reading.
        clock.setUtc(utc);
        fs.addVolume(L"C:", L"NTFS");
    }

    // Local calendar time (whole hours) as the volume stores it.
    FileTime FT(int y, int mo, int d, int h = 0) {
        FileTime out;
        // Converts through the test Central Europe zone, so the stored UTC value depends on that
        // zone's offset; a rejected time fails the test through EXPECT_TRUE.
        EXPECT_TRUE(tz.localToUtc(SystemTime{y, mo, 0, d, h, 0, 0, 0}, out));
        return out;
    }
    test::EntryTimes Times(FileTime created, FileTime modified, FileTime accessed) {
        // Takes created, modified, accessed, but returns them in the created, accessed, modified
        // order that EntryTimes holds.
        return {created, accessed, modified};
    }

    RunOutcome Run(std::vector<std::wstring> items) {
        env.F_IntItems = std::move(items);
        ProcessServices services{fs, tz, clock, random, format, photos, nullptr};
        // The listener is the only one passed, so the report is filled from the run's events
        // through it.
        TProcess process(fi, fo, env, services, {&listener}, pump);
        return process.Execute();
    }

    std::vector<std::wstring> Row(ItemKind kind, size_t row) const {
        std::vector<std::wstring> cells;
        const ReportPage& page = report.page(kind);
        // Reads every column of one row as text, so a whole row can be compared at once.
        for (int c = 0; c < page.columnCount(); ++c) cells.emplace_back(page.cell(row, c));
        return cells;
    }
    std::vector<std::wstring> FailureLine(ItemKind kind, size_t index) const {
        std::vector<std::wstring> cells;
        for (int c = 0; c < failcol::kCount; ++c)
            cells.push_back(report.page(kind).failureCell(index, c));
        return cells;
    }

    class NoPhotos : public PhotoDateSource {
    public:
        PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
    };

    test::ManualClock clock;
    test::CentralEuropeTimeZone tz;
    test::MemoryFileSystem fs{&clock};
    StandardRandom random;
    FixedDateFormat format;
    NoPhotos photos;
    TFI fi;
    TFO fo;
    TEnv env;
    TSettings settings;
    std::function<void()> pump;
    DetailedReport report;
    std::function<std::wstring(const TEnv&)> reason = [](const TEnv&) { return std::wstring(); };
    // Calls reason through this, so a test that assigns reason after construction, as
    // ReportExportTest does, changes what the listener uses.
    DetailedReportListener listener{report, env, settings,
                                    [this](const TEnv& e) { return reason(e); }};
};

}  // namespace korv
