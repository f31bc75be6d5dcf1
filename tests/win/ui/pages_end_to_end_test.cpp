// Options chosen by clicking in the real main window reach a real run on
// real files, and the registry when the window closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/config_store.h"
#include "core/data.h"
#include "engine/process.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_platform.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/main_form.h"

namespace korv::ui {
namespace {

namespace fs = std::filesystem;

// Registry keys used only by this test; SetUp and TearDown delete the root tree, so each test
// starts without saved settings and leaves none behind.
const ConfigKeys kKeys{.root = L"Software\\KorvaneTest\\PagesEndToEnd",
                       .legacy = L"Software\\KorvaneTest\\Legacy"};

// A photo date source that reports no photo date for any path, so no photo date takes part in a
// run.
class NoPhotos final : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

// Encodes calendar fields into a TDateTime; fields that do not encode fail the current test and
// give 0.
TDateTime at(int y, int mo, int d, int h, int mi, int s) {
    TDateTime v = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, 0, v));
    return v;
}

class PagesEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings saved by an earlier run would otherwise be loaded into the window.
        win32.registry.deleteTree(kKeys.root);
        folder = fs::temp_directory_path() / L"korv-pages-e2e";
        fs::remove_all(folder);
        // The Sub folder gives the second test a folder to hand over.
        fs::create_directories(folder / L"Sub");
        // The one file the first test renames, hides and restamps.
        std::ofstream(folder / L"notes.txt") << "some notes";
    }
    void TearDown() override {
        // The window goes before the record, since it was built on *data.
        window.reset();
        data.reset();
        win32.registry.deleteTree(kKeys.root);
        // The error_code overload keeps a leftover that cannot be removed from throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Builds the record and the main window as a command-line start with the given handover;
    // adjust can replace any hook before the window is created.
    void open(const std::wstring& handover, std::function<void(MainFormContext&)> adjust = {}) {
        data = std::make_unique<TData>(win32.registry, L"fo", L"fi", kKeys);
        MainFormContext context{platform, *data};
        context.photo = &photos;
        context.mode = StartMode::CommandLine;
        context.commandLine = handover;
        // Apply runs a real process on the real file system, time zone, clock and random source,
        // reporting to the window's listener, so the options act on actual files.
        context.runProcess = [this](TData& d, RunListener& listener) {
            ProcessServices services{win32.fs,   win32.tz, win32.clock, win32.random,
                                     dateFormat, photos,   nullptr};
            TProcess process(d.F_FI, d.F_FO, d.F_Env, services, {&listener});
            return process.Execute();
        };
        // A terminate hook that does nothing, so the end of the window leaves the test process
        // running.
        context.terminate = [] {};
        // adjust runs after every hook above is set, so what it sets wins.
        if (adjust) adjust(context);
        window = std::make_unique<TMN_Form>(std::move(context));
        ASSERT_TRUE(window->Create());
        window->Show();
    }

    // Finds a control of the main window's form by component name and type.
    template <typename T>
    T& get(const wchar_t* name) {
        return window->form().get<T>(name);
    }

    Win32Platform win32;
    // Built from members of win32, which is declared first and so already exists.
    Platform platform{win32.fs, win32.tz, win32.registry, win32.clock, win32.random};
    Win32DateFormat dateFormat;
    NoPhotos photos;
    std::unique_ptr<TData> data;
    std::unique_ptr<TMN_Form> window;
    fs::path folder;
};

// The modified stamp of a file, as local calendar fields.
SYSTEMTIME localModified(const fs::path& path) {
    // Reads the last-write FILETIME, turns it into UTC calendar fields, then into local fields
    // with the active time zone (nullptr), matching the local values typed into the pickers.
    WIN32_FILE_ATTRIBUTE_DATA info{};
    SYSTEMTIME utc{}, local{};
    EXPECT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info));
    FileTimeToSystemTime(&info.ftLastWriteTime, &utc);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    return local;
}

TEST_F(PagesEndToEndTest, OptionsClickedInTheWindowChangeRealFilesAndAreSavedAtClose) {
    const fs::path file = folder / L"notes.txt";
    // The handover names only notes.txt.
    open(L"0|" + file.wstring() + L"|");
    // Only a file: the File Properties page is the one shown, and its
    // folder-bound controls rest.
    EXPECT_EQ(get<TabControl>(L"MN_Selector").activePage(), &get<TabPage>(L"MN_TSFile"));
    // Sub-folder processing needs a folder in the selection, and there is none.
    EXPECT_FALSE(get<CheckBox>(L"FI_SubDir").enabled());
    EXPECT_TRUE(get<Button>(L"FI_ButAdvanced").enabled()) << "opens the file filter dialog";

    // The box is clicked until it shows Checked, not a fixed number of times, since it may pass
    // through more than two states.
    auto& hidden = get<CheckBox>(L"FI_Hidden");
    while (hidden.state() != CheckState::Checked) ASSERT_TRUE(hidden.click());
    ASSERT_TRUE(get<ComboList>(L"FI_NameList").choose(name_case::NameExtUpper));
    // Turns on date and time modification, so the date rows take effect.
    ASSERT_TRUE(get<CheckBox>(L"FI_DateTime").click());
    // The day comes from the date picker and the time of day from the time picker; together they
    // make 2015-06-07 08:09:10, checked on disk and in the registry below.
    get<DateTimePicker>(L"FI_ModifiedDate").userChange(at(2015, 6, 7, 0, 0, 0), true);
    get<DateTimePicker>(L"FI_ModifiedTime").userChange(at(2000, 1, 1, 8, 9, 10), true);
    // The other rows keep their stamps: advanced mode, "No changes".
    for (const wchar_t* toggle : {L"FI_CreatedToggle", L"FI_AccessedToggle"})
        ASSERT_TRUE(get<FlatButton>(toggle).click());
    // Apply calls runProcess, which changes the file before click returns.
    ASSERT_TRUE(get<Button>(L"MN_ButApply").click());

    const fs::path renamed = folder / L"NOTES.TXT";
    // An existence check would also pass for notes.txt on a case-insensitive file system, so the
    // exact name is compared entry by entry.
    bool found = false;
    for (const auto& entry : fs::directory_iterator(folder))
        found = found || entry.path().filename() == L"NOTES.TXT";
    EXPECT_TRUE(found) << "the name is upper case on disk";
    EXPECT_TRUE(GetFileAttributesW(renamed.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    SYSTEMTIME m = localModified(renamed);
    EXPECT_EQ(std::tuple(m.wYear, m.wMonth, m.wDay, m.wHour, m.wMinute, m.wSecond),
              std::tuple(2015, 6, 7, 8, 9, 10));

    // Closing the window is what writes the options to the registry.
    get<Button>(L"MN_ButCancel").click();  // idle: closes the window
    ASSERT_TRUE(window->Closed());
    TFI saved;
    // Reads the file settings back from the key the window saved them under.
    ReadFileKey(win32.registry, kKeys.fileSettings(), saved);
    EXPECT_EQ(saved.F_Hidden, cbChecked);
    EXPECT_EQ(saved.F_NameList, name_case::NameExtUpper);
    EXPECT_TRUE(saved.F_DateTime);
    EXPECT_EQ(saved.F_ModifiedValue, at(2015, 6, 7, 8, 9, 10));
    // The Created row is in advanced mode with "No changes", so its stamp was left as it was.
    EXPECT_TRUE(saved.F_CreatedToggle);
    EXPECT_EQ(saved.F_CreatedList, date_source::NoChanges);
}

TEST_F(PagesEndToEndTest, AdvancedShowsTheFilterDialogWithoutMarkingAChange) {
    int shown = 0;
    // The handover names only the Sub folder, so the Folder Properties page is in use.
    open(L"0|" + (folder / L"Sub").wstring() + L"|", [&](MainFormContext& c) {
        // Stands in for the filter dialog: counts its openings and sets one filter condition, as a
        // user's choice in it would.
        c.showFolderFilter = [&] {
            ++shown;
            data->F_FO.F_Filter.F_Attribute = true;
        };
    });
    // Nothing has changed yet, so Apply is off.
    EXPECT_FALSE(get<Button>(L"MN_ButApply").enabled());
    ASSERT_TRUE(get<Button>(L"FO_ButAdvanced").click());
    EXPECT_EQ(shown, 1);
    // The indicator appears once any folder filter condition is set.
    EXPECT_TRUE(get<Picture>(L"FO_Config").visible());
    // The dialog opening does not count as a change that Apply could act on.
    EXPECT_FALSE(get<Button>(L"MN_ButApply").enabled());
}

}  // namespace
}  // namespace korv::ui
