// TMN_Form: the main window, a property sheet with five pages, the
// simulation switch and the OK, Cancel and Apply commands. It takes in the
// selection, starts every run of the engine on the window thread, keeps the
// pages and the option records in step and saves the configuration at close.
//
// Start-up (done by the composition root):
//     korv::ui::MainFormContext context{platform, data, ...};
//     korv::ui::TMN_Form mainForm(context);
//     if (!mainForm.Create()) ...          // registers "TMN_Form", runs FormCreate
//     mainForm.Show();                      // FormShow, then visible
//     return korv::ui::RunMessageLoop();    // ui/message_pump.h
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/process.h"

namespace korv {
struct Platform;
class TData;
class Catalogue;
class PhotoDateSource;
class DateFormat;
}  // namespace korv

namespace korv::ui {

class Form;

enum class StartMode {
    Explorer,     // no argument: signal "KVDATA_Event_<pid>", wait for WM_COPYDATA
    CommandLine,  // exactly one argument: it is the hand-over string
    Undo,         // "/undo": no selection; the window offers "Undo last run" at once
};

// What the window hands to "Undo last run". `started`, once the undo
// really begins, puts the window in its running state; `progress`, after
// each item, shows it on the Reporting page and pumps the window messages
// (a few milliseconds apart at most). The window is idle again when the
// undo returns or throws.
struct UndoHooks {
    std::function<void()> started;
    std::function<void(size_t done, size_t total, const std::wstring& path)> progress;
};

struct MainFormContext {
    Platform& platform;
    TData& data;
    // The messages.ini catalogue; null when the file does not exist.
    const Catalogue* catalogue = nullptr;
    // Photo date reading for the snapshot taken by the intake.
    PhotoDateSource* photo = nullptr;
    // Dates and times of the log's start and end lines (short date, long
    // time); null uses the user's locale through Win32DateFormat.
    DateFormat* dateFormat = nullptr;
    StartMode mode = StartMode::Explorer;
    // The hand-over string in command-line mode.
    std::wstring commandLine{};
    // Creates a TProcess over `data` with `window` as its first listener
    // (the detailed report window follows it) and ui::ProcessMessages as
    // its pump, runs its Execute to the end and frees it.
    std::function<RunOutcome(TData& data, RunListener& window)> runProcess{};
    // Detailed report window (not yet built): shown for simulations and by
    // "Details", hidden when the main window closes. Optional.
    std::function<void()> showReport{};
    std::function<void()> hideReport{};
    // The report export (not yet built). Optional.
    std::function<void()> exportReport{};
    // "Undo last run" on the Reporting page, and at the start in Undo mode.
    // Optional.
    std::function<void(const UndoHooks& window)> undoLastRun{};
    // The file and folder filter dialogs, shown modally by "Advanced" on
    // the File and Folder Properties pages. Optional: without one, that
    // page's button stays disabled.
    std::function<void()> showFileFilter{};
    std::function<void()> showFolderFilter{};
    // How long to wait for the WM_COPYDATA after the event was set before
    // giving up with MSG_GLShellNoData.
    unsigned handOverTimeoutMs = 15000;
    // The program's file, whose folder holds the user guide (empty: this
    // process's own).
    std::wstring programFile{};
    // Asks the application to end (default: PostQuitMessage(0)).
    std::function<void()> terminate{};
};

class TMN_Form : public RunListener {
public:
    static constexpr const wchar_t* kClassName = L"TMN_Form";

    explicit TMN_Form(MainFormContext context);
    ~TMN_Form() override;
    TMN_Form(const TMN_Form&) = delete;
    TMN_Form& operator=(const TMN_Form&) = delete;

    // Registers the class, creates the window and its pages hidden, and runs
    // FormCreate (reads the configuration, then signals the event or, in
    // command-line mode, takes the argument in at once). False when the
    // window could not be created.
    bool Create();
    // FormShow (translation, saved position, extra tab rows), then visible.
    void Show();

    HWND Handle() const;
    // The widget form, for lookup of components by name.
    Form& form();
    // True once the window closed (configuration written or deliberately not).
    bool Closed() const;

    // The filter dialogs, created with the window (the folder filter first)
    // and shown modally over it; the pages follow the filter afterwards.
    // IDOK when the filter was stored. The Advanced buttons call these.
    int ShowFileFilter();
    int ShowFolderFilter();
    Form& fileFilterForm();
    Form& folderFilterForm();

    // The engine's listener: the run's log lines go to the Reporting page.
    void Log_Messages(int P_State) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korv::ui
