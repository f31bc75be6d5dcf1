// The detailed report and its export on real files through the Win32 file
// API: a run with a failure, files read back from disk, the existing-file
// check, and a report file that another handle holds open.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/env.h"
#include "engine/process.h"
#include "report/detailed_report.h"
#include "report/detailed_report_listener.h"
#include "report/report_export.h"
#include "sys/text_codec.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_clock.h"
#include "sys/win32/win32_file_system.h"
#include "sys/win32/win32_time_zone.h"
#include "tests/win/sys/temp_folder.h"

namespace korv {
namespace {

class NoPhotos : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

void MakeFile(const std::wstring& path, const std::string& content) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(h);
}

std::string ReadAll(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    CloseHandle(h);
    return content;
}

// Holds a file open without sharing it, as another program may.
class Holder {
public:
    explicit Holder(const std::wstring& path)
        : h_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Holder() { close(); }
    bool held() const { return h_ != INVALID_HANDLE_VALUE; }
    void close() {
        if (held()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(ReportOnRealFiles, ARunWithAFailureIsExportedAndAHeldReportFileStopsTheExport) {
    test::TempFolder temp;
    const std::wstring data = temp / L"Data";
    const std::wstring out = temp / L"Out";
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(out.c_str(), nullptr));
    const std::wstring unicodeName = L"\u00dcn\u00ef \u65e5\u672c.txt";
    MakeFile(data + L"\\a.txt", "a");
    MakeFile(data + L"\\" + unicodeName, "u");
    MakeFile(data + L"\\held.txt", "h");

    TFI fi;
    TFO fo;
    fi.F_SubDir = true;
    fi.F_DateTime = true;
    fi.F_CreatedDate = fi.F_CreatedTime = fi.F_AccessedDate = fi.F_AccessedTime = false;
    fi.F_ModifiedToggle = true;
    fi.F_ModifiedList = date_source::Offset;
    fi.F_OffsetHour = 1;
    TEnv env;
    env.F_IntItems = {data};
    TSettings settings;
    DetailedReport report;
    const TMessages messages = ResolveMessages(nullptr);
    DetailedReportListener listener(report, env, settings, messages);
    Win32FileSystem fs;
    Win32TimeZone tz;
    Win32Clock clock;
    StandardRandom random;
    Win32DateFormat format;
    NoPhotos photos;
    ProcessServices services{fs, tz, clock, random, format, photos, nullptr};
    {
        Holder held(data + L"\\held.txt");
        ASSERT_TRUE(held.held());
        TProcess process(fi, fo, env, services, {&listener});
        ASSERT_TRUE(process.Execute().ok());
    }

    const ReportPage& files = report.page(ItemKind::File);
    ASSERT_EQ(files.rowCount(), 2u);
    ASSERT_EQ(files.failureCount(), 1u);
    EXPECT_EQ(files.failureCell(0, failcol::kName), L"held.txt");
    EXPECT_EQ(files.failureCell(0, failcol::kFolder), data);
    // The engine's reason: the time stamps could not be written, the file
    // being in use (sharing violation, error 32).
    const std::wstring reason = files.failure(0).reason;
    EXPECT_NE(reason.find(L"32"), std::wstring::npos) << Text(EncodeUtf8(reason));
    ASSERT_EQ(report.page(ItemKind::Folder).rowCount(), 1u);  // the selected folder itself
    EXPECT_EQ(report.page(ItemKind::Folder).cell(0, col::kFolder), temp.path());

    // One report file exists already: it is the only one asked about.
    MakeFile(out + L"\\KV Summary - Report.txt", std::string(3000, '#'));
    const std::vector<std::wstring> summary{L"Processing started:", L"",
                                            data + L"\\held.txt failed"};
    ExportPlan plan = PlanExport(fs, messages, report, out + L"\\Report.txt");
    ASSERT_EQ(plan.files.size(), 4u);
    EXPECT_EQ(plan.existingNames(), std::vector<std::wstring>{L"KV Summary - Report.txt"});
    ExportResult result = WriteExport(fs, plan, {summary, report}, messages);
    ASSERT_TRUE(result.ok()) << result.failure->error;

    // What lies on disk is exactly what the export built, nothing of the
    // longer file it replaced.
    EXPECT_EQ(ReadAll(out + L"\\KV Summary - Report.txt"), Text(SummaryFileBytes(summary)));
    const std::string success = ReadAll(out + L"\\KV File Success - Report.txt");
    EXPECT_EQ(success, Text(SuccessFileBytes(DesignColumnCaptions(ItemKind::File), files)));
    EXPECT_NE(success.find(Text(EncodeUtf8(unicodeName)) + "\t" + Text(EncodeUtf8(data)) + "\t-\t"),
              std::string::npos);
    EXPECT_EQ(ReadAll(out + L"\\KV File Failure - Report.txt"),
              "\xEF\xBB\xBFName\tFolder\tReason\r\nheld.txt\t" + Text(EncodeUtf8(data)) + "\t" +
                  Text(EncodeUtf8(reason)) + "\r\n");
    EXPECT_EQ(ReadAll(out + L"\\Report.txt"), "<missing>");

    // A report file held open by another program: the export stops there,
    // names it, and leaves that file as it was.
    const std::string before = ReadAll(out + L"\\KV File Failure - Report.txt");
    {
        Holder held(out + L"\\KV File Failure - Report.txt");
        ASSERT_TRUE(held.held());
        plan = PlanExport(fs, messages, report, out + L"\\Report.txt");
        result = WriteExport(fs, plan, {summary, report}, messages);
    }
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure->name, L"KV File Failure - Report.txt");
    EXPECT_EQ(result.failure->error, static_cast<ErrorCode>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(result.written, (std::vector<std::wstring>{L"KV Summary - Report.txt",
                                                         L"KV File Success - Report.txt"}));
    EXPECT_EQ(ReadAll(out + L"\\KV File Failure - Report.txt"), before);

    // A folder that does not exist: nothing is asked, the first file fails.
    plan = PlanExport(fs, messages, report, temp / L"Missing\\Report.txt");
    EXPECT_TRUE(plan.existingNames().empty());
    result = WriteExport(fs, plan, {summary, report}, messages);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure->name, L"KV Summary - Report.txt");
    EXPECT_EQ(result.failure->error, static_cast<ErrorCode>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(result.written.empty());
}

}  // namespace
}  // namespace korv
