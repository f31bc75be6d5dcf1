// The two ways a selection reaches korvapp, end to end on real files: the
// single command-line argument, and the extension's handshake (the event of
// the started process, its own window, WM_COPYDATA) played by
// korv_handover_host. Both run korvapp_probe, korvapp's own start-up that
// reports what the intake derived.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "tests/win/sys/temp_folder.h"

namespace korv::apptest {
namespace {

// kKorvapp is used only by KorvappItselfShowsTheInvalidArgumentMessage; the other tests run the
// probe, directly or through the host, which starts whatever program it is given.
const std::wstring kKorvapp = BuiltProgram("app/korvapp.exe");
const std::wstring kProbe = BuiltProgram("tests/win/app/korvapp_probe.exe");
const std::wstring kHost = BuiltProgram("tests/win/app/korv_handover_host.exe");
// The bound for waits on the probe and the host, so that a child that never ends fails the test
// instead of stopping the suite.
constexpr DWORD kRunMs = 30000;

using Report = std::map<std::string, std::string>;

// A folder of real files, made fresh for each test and removed after it.
class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        // root_ comes from folder_ when the fixture is constructed; if that path does not exist,
        // no file below can be made, so the test stops here.
        ASSERT_NE(GetFileAttributesW(root_.c_str()), INVALID_FILE_ATTRIBUTES) << "no temp folder";
    }
    // Only the report file is removed here: it lies beside root_ (root_ + ".report"), not inside
    // it, so removing the folder's content does not reach it.
    void TearDown() override { DeleteFileW(reportFile_.c_str()); }

    std::wstring path(const std::wstring& name) const { return root_ + L"\\" + name; }

    std::wstring file(const std::wstring& name, const std::string& content, DWORD attributes = 0) {
        std::wstring full = path(name);
        HANDLE h = CreateFileW((L"\\\\?\\" + full).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        // A failed create is recorded but the path is still returned, so the test goes on and
        // fails later on what the probe reports.
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << ToUtf8(full);
        DWORD written = 0;
        WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(h);
        // Set only after the handle is closed, so a read-only or hidden flag does not affect the
        // write above; 0 leaves the attributes as created.
        if (attributes) SetFileAttributesW((L"\\\\?\\" + full).c_str(), attributes);
        return full;
    }
    std::wstring folder(const std::wstring& name) {
        std::wstring full = path(name);
        // Fails if the folder already exists, so each name is made once per test.
        EXPECT_TRUE(CreateDirectoryW((L"\\\\?\\" + full).c_str(), nullptr)) << ToUtf8(full);
        return full;
    }

    // korvapp_probe with the hand-over string as its one argument.
    Report runCommandLine(const std::wstring& handOver) {
        // The previous case's report is removed first, so its stale keys cannot pass for this
        // case.
        DeleteFileW(reportFile_.c_str());
        // The report path reaches the probe through KORV_PROBE_OUT in its environment; the
        // hand-over string is its one argument.
        ChildProcess probe(kProbe, {handOver}, false, {{L"KORV_PROBE_OUT", reportFile_}});
        EXPECT_TRUE(probe.started());
        EXPECT_TRUE(probe.wait(kRunMs)) << "probe did not end";
        return ParseKeyValues(ReadUtf8File(reportFile_));
    }

    // The extension's handshake with korvapp_probe; `host` gets the host's
    // own report.
    Report runHandshake(const std::wstring& handOver, Report* host = nullptr,
                        std::vector<std::wstring> hostOptions = {},
                        std::map<std::wstring, std::wstring> environment = {}) {
        DeleteFileW(reportFile_.c_str());
        // The host passes a null environment to CreateProcessW, so the probe it starts inherits
        // this KORV_PROBE_OUT from the host.
        environment[L"KORV_PROBE_OUT"] = reportFile_;
        // Host command line: the program to start, the hand-over string, then options such as
        // --no-send.
        std::vector<std::wstring> args{kProbe, handOver};
        args.insert(args.end(), hostOptions.begin(), hostOptions.end());
        ChildProcess hostProcess(kHost, args, true, environment);
        EXPECT_TRUE(hostProcess.started());
        EXPECT_TRUE(hostProcess.wait(kRunMs)) << "host did not end";
        Report hostReport = ParseKeyValues(hostProcess.output());
        // The host ends once SendMessageW returns, which can be before the probe has written its
        // report; waiting for the probe's pid first keeps the read below from seeing an absent or
        // partial file.
        waitForProcess(hostReport);
        if (host) *host = hostReport;
        return ParseKeyValues(ReadUtf8File(reportFile_));
    }

    // The probe started by the host ends by itself after the intake.
    static void waitForProcess(const Report& hostReport) {
        // No pid line means the host failed before starting the probe, so there is nothing to wait
        // for.
        auto pid = hostReport.find("pid");
        if (pid == hostReport.end()) return;
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, std::stoul(pid->second));
        if (!process) return;
        EXPECT_EQ(WaitForSingleObject(process, kRunMs), WAIT_OBJECT_0) << "probe did not end";
        CloseHandle(process);
    }

    test::TempFolder folder_;  // removed with its content after the test
    // Members are initialised in declaration order, so folder_ exists before root_ and reportFile_
    // read its path.
    std::wstring root_ = folder_.path();
    std::wstring reportFile_ = root_ + L".report";
};

// The report without the probe's own notes: what the intake derived.
Report intakeOnly(Report report) {
    // These keys are the probe's own notes, not DumpIntake's, and differ between start modes:
    // copydata_result, for one, is written only after a WM_COPYDATA.
    for (const char* note : {"copydata_result", "exit", "intake", "window", "info", "box"})
        report.erase(note);
    return report;
}

// Only the keys of expected are checked; extra keys in report are ignored. ASSERT_NE returns from
// this helper only, so the caller's loop goes on to its next case.
void expectContains(const Report& report, const Report& expected) {
    for (const auto& [key, value] : expected) {
        auto it = report.find(key);
        ASSERT_NE(it, report.end()) << "missing " << key;
        EXPECT_EQ(it->second, value) << key;
    }
}

TEST_F(Selection, BothStartModesDeriveTheSameIntake) {
    // a is hidden, b plain, the template read-only; sizes 5 and 7 bytes give the RunFISize of 12
    // in the first case.
    const std::wstring a = file(L"a.txt", "alpha", FILE_ATTRIBUTE_HIDDEN);
    const std::wstring b = file(L"b.txt", "bravo!!", 0);
    const std::wstring t = file(L"template.txt", "template", FILE_ATTRIBUTE_READONLY);
    const std::wstring dir = folder(L"Folder");
    folder(L"Folder\\Sub");
    // A path longer than MAX_PATH, in a chain of folders.
    std::wstring deep = L"Folder\\Sub";
    // Each round adds a 41-character step (a backslash and 40 'd's) until the full path reaches
    // 300 characters; substr drops root_ and its separator so deep stays relative.
    while (path(deep).size() < 300)
        deep = folder(deep + L"\\" + std::wstring(40, L'd')).substr(root_.size() + 1);
    const std::wstring longFile = file(deep + L"\\long name.txt", "long");
    ASSERT_GT(longFile.size(), 259u);

    struct Case {
        const char* name;
        std::wstring handOver;
        Report expected;
    };
    // A hand-over is a verb digit, '|', then each path followed by '|'; with verb 1 the first path
    // is the picked template, so the three paths give two items.
    const std::vector<Case> cases = {
        {"two files and a folder",
         L"0|" + a + L"|" + b + L"|" + dir + L"|",
         {{"IntVerb", "0"},
          {"IntItems", "3"},
          {"IntItem2", ToUtf8(dir)},
          {"IntFINum", "2"},
          {"IntFONum", "1"},
          {"IntFIRoot", "2 files are selected"},
          {"IntFORoot", ToUtf8(dir)},
          {"RunFISize", "12"},
          {"RunChanged", "1"},
          // hidden on a only, archive on both (Wine keeps it set)
          {"FI.Hidden", "2"},
          {"FI.ReadOnly", "0"},
          {"FI.CreatedValue", "start"}}},
        {"picked template",
         L"1|" + t + L"|" + a + L"|" + b + L"|",
         {{"IntVerb", "1"},
          {"IntPicked", ToUtf8(t)},
          {"IntItems", "2"},
          {"IntItem0", ToUtf8(a)},
          {"FI.ReadOnly", "1"},
          {"FI.Hidden", "0"},
          {"RunChanged", "1"}}},
        {"saved options",
         L"2|" + a + L"|",
         {{"IntVerb", "2"}, {"IntFINum", "1"}, {"IntFIRoot", ToUtf8(a)}, {"FI.Hidden", "2"}}},
        {"path beyond MAX_PATH",
         L"0|" + longFile + L"|",
         {{"IntItem0", ToUtf8(longFile)},
          {"IntFIRoot", ToUtf8(longFile)},
          {"IntFINum", "1"},
          {"RunFISize", "4"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Report byArgument = runCommandLine(c.handOver);
        Report host;
        // The handshake runs on the same files just after the argument run, so both see the same
        // attributes and sizes.
        Report byHandshake = runHandshake(c.handOver, &host);
        expectContains(host, {{"signalled", "1"}, {"window", "1"}, {"result", "1"}});
        // IntWMCopyData holds the hand-over as received, also when it came as the command-line
        // argument.
        expectContains(byArgument, {{"intake", "1"}, {"IntWMCopyData", ToUtf8(c.handOver)}});
        expectContains(byArgument, c.expected);
        // Compared as maps of intake keys only; dates equal to the start time are written as
        // "start", so runs started at different moments still match.
        EXPECT_EQ(intakeOnly(byArgument), intakeOnly(byHandshake));
    }
}

TEST_F(Selection, TwentyHandshakesInARowAllArrive) {
    const std::wstring handOver = L"0|" + file(L"x.txt", "x") + L"|" + folder(L"Dir") + L"|";
    // Twenty runs in a row: each one creates the event and waits for the probe's window again, so
    // every hand-over must arrive.
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        Report host;
        Report probe = runHandshake(handOver, &host);
        expectContains(host, {{"signalled", "1"}, {"window", "1"}, {"result", "1"}});
        expectContains(probe, {{"intake", "1"}, {"IntFINum", "1"}, {"IntFONum", "1"}});
    }
}

TEST_F(Selection, AHandshakeWithoutWmCopyDataEndsWithTheNoDataMessage) {
    // --no-send stops the host after the event; KORV_PROBE_HANDOVER_MS cuts the probe's wait for
    // WM_COPYDATA to one second, well inside the 15000 ms for the box.
    ChildProcess host(kHost, {kProbe, L"0|C:\\x|", L"--no-send"}, true,
                      {{L"KORV_PROBE_OUT", reportFile_}, {L"KORV_PROBE_HANDOVER_MS", L"1000"}});
    ASSERT_TRUE(host.wait(kRunMs));
    Report hostReport = ParseKeyValues(host.output());
    ASSERT_EQ(hostReport["signalled"], "1");
    DWORD pid = std::stoul(hostReport["pid"]);
    HWND box = nullptr;
    auto text = WaitMessageBox(pid, 15000, &box);
    ASSERT_TRUE(text) << "no message after the wait";
    EXPECT_EQ(*text, L"No data received from Windows Explorer");
    // The probe cannot end until its box is answered; only then is the report written, with intake
    // 0.
    PressOk(box);
    waitForProcess(hostReport);
    expectContains(ParseKeyValues(ReadUtf8File(reportFile_)), {{"intake", "0"}});
}

// An argument that is not a hand-over: a clear message, and the program ends
// before any window exists, so nothing is read or saved.
TEST_F(Selection, AnInvalidArgumentIsRefusedBeforeAnyWindow) {
    // An empty string, verb 7, no '|' after the verb, and a last path without its closing '|'.
    for (const std::wstring& bad : {std::wstring(), std::wstring(L"7|C:\\a|"),
                                    std::wstring(L"0C:\\a|"), std::wstring(L"1|C:\\picked")}) {
        SCOPED_TRACE(ToUtf8(bad));
        Report report = runCommandLine(bad);
        // The refusal arrives through showInformation, noted as info; no window key means
        // windowsCreated never ran.
        EXPECT_FALSE(report["info"].empty());
        EXPECT_EQ(report.count("window"), 0u);
        EXPECT_EQ(report["exit"], "1");
    }
}

// The message is the language file's when it has one.
TEST_F(Selection, TheInvalidArgumentMessageComesFromTheLanguageFile) {
    // The folder with its trailing backslash, where messages.ini is written.
    const std::wstring probeFolder = kProbe.substr(0, kProbe.find_last_of(L'\\') + 1);
    const std::wstring ini = probeFolder + L"messages.ini";
    const std::string text =
        "\xEF\xBB\xBF[Misc]\r\nMSG_GLHandoverBadVerb=Kein Befehl am Anfang\r\n";
    HANDLE h = CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(h);
    Report report = runCommandLine(L"7|C:\\a|");
    // Removed right after the run, before any check, so the tests that follow see no language
    // file.
    DeleteFileW(ini.c_str());
    EXPECT_EQ(report["info"], "Kein Befehl am Anfang");
    EXPECT_EQ(report["exit"], "1");
}

TEST_F(Selection, KorvappItselfShowsTheInvalidArgumentMessage) {
    // korvapp itself, since the probe writes start-up messages to its report instead of showing
    // them.
    ChildProcess app(kKorvapp, {L"7|C:\\a|"});
    HWND box = nullptr;
    auto text = WaitMessageBox(app.pid(), 10000, &box);
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->empty());
    EXPECT_EQ(FindProcessWindow(app.pid(), L"TMN_Form"), nullptr);
    PressOk(box);
    EXPECT_TRUE(app.wait(10000));
}

}  // namespace
}  // namespace korv::apptest
