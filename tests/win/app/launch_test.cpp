// korvapp started by hand, not by the extension: the launch hint, and no
// window.
#include <gtest/gtest.h>

#include "child_process.h"

namespace korv::apptest {
namespace {

const std::wstring kKorvapp = BuiltProgram("app/korvapp.exe");

// Anything but exactly one argument, with no extension command waiting.
class LaunchWithoutEvent : public ::testing::TestWithParam<std::vector<std::wstring>> {};

TEST_P(LaunchWithoutEvent, ShowsTheLaunchHintAndEndsWithNoWindow) {
    ChildProcess app(kKorvapp, GetParam());
    ASSERT_TRUE(app.started());
    HWND box = nullptr;
    auto text = WaitMessageBox(app.pid(), 10000, &box);
    ASSERT_TRUE(text) << "no message box";
    EXPECT_EQ(*text, L"Please right-click on files, folders or drives.");
    EXPECT_EQ(FindProcessWindow(app.pid(), L"TMN_Form"), nullptr);

    PressOk(box);
    auto code = app.wait(10000);
    ASSERT_TRUE(code) << "korvapp did not end after OK";
    EXPECT_EQ(FindProcessWindow(app.pid(), L"TMN_Form"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Arguments, LaunchWithoutEvent,
                         ::testing::Values(std::vector<std::wstring>{},
                                           std::vector<std::wstring>{L"0|C:\\a|", L"C:\\b"}));

// korvapp waits only for the event that names its own process: events of
// other processes, and the one shared name of earlier versions, are not an
// extension command waiting for it.
TEST(LaunchWithOtherEvents, ShowsTheLaunchHint) {
    HANDLE shared = CreateEventW(nullptr, FALSE, FALSE, L"KVDATA_Event");
    HANDLE ours = CreateEventW(nullptr, FALSE, FALSE,
                               (L"KVDATA_Event_" + std::to_wstring(GetCurrentProcessId())).c_str());
    ChildProcess app(kKorvapp, {});
    HWND box = nullptr;
    auto text = WaitMessageBox(app.pid(), 10000, &box);
    ASSERT_TRUE(text) << "no message box";
    EXPECT_EQ(*text, L"Please right-click on files, folders or drives.");
    EXPECT_EQ(FindProcessWindow(app.pid(), L"TMN_Form"), nullptr);
    PressOk(box);
    EXPECT_TRUE(app.wait(10000));
    CloseHandle(ours);
    CloseHandle(shared);
}

}  // namespace
}  // namespace korv::apptest
