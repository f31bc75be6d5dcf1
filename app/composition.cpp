/*
 * Builds the program's shared services once and wires them into the windows through callbacks. The
 * constructor fixes the start time, loads the language and the photo store, and resolves the undo
 * folder. CreateData must run before MainFormContext or CreateReportWindow, because both
 * dereference data_. The lambdas returned by MainFormContext capture this, so the Korvapp must
 * outlive the main window. report_ and mainWindow_ stay null until CreateReportWindow, so the
 * report callbacks check them each time they are called, not when they are built.
 */
#include "app/composition.h"

#include "app/undo_command.h"
#include "core/fixed_dates.h"
#include "engine/undo/undo_recorder.h"
#include "engine/process.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/message_pump.h"
#include "ui/report_export_command.h"

namespace korv::app {

// platform_ is taken from win32_, which is declared before it in the class, so the Win32 services
// already exist when the platform view of them is built.
Korvapp::Korvapp(const std::wstring& programPath) : platform_(win32_.platform()) {
    InitFixedDates(platform_.clock);
    language_ = LoadLanguage(platform_.fs, programPath);
    photos_ = std::make_unique<PhotoStore>(platform_.fs);
    photoSource_ = photos_.get();
    // An empty root is kept as it is; the undo command then reports that there is nothing to undo.
    undoRoot_ = UndoJournalRoot();
}

Korvapp::~Korvapp() = default;

void Korvapp::CreateData() {
    data_ = std::make_unique<TData>(platform_.registry, messages().MSG_FODefaultHint,
                                    messages().MSG_FIDefaultHint);
}

ui::MainFormContext Korvapp::MainFormContext(ui::StartMode mode, const std::wstring& commandLine) {
    // Called once per run, with the main window as the first listener; the services and any
    // recorder are rebuilt each time and last only for this call.
    auto runProcess = [this](TData& data, RunListener& window) {
        ProcessServices services{platform_.fs, platform_.tz,  platform_.clock, platform_.random,
                                 dateFormat_,  *photoSource_, photos_.get(),   &messages()};
        std::vector<RunListener*> listeners{&window};
        if (report_) listeners.push_back(report_.get());  // after the main window
        // A real run journals every item's old values before it writes it,
        // and the photo writer keeps the photos' originals in the same place.
        std::unique_ptr<UndoRecorder> recorder;
        std::unique_ptr<RunJournal> testHook;
        // In simulation no recorder is made, so no journal is set here and the photo store's undo
        // sink is null for the run.
        if (!data.F_Env.F_RunSimulate) {
            // UndoCopyCap turns the MB setting into bytes, e.g. 50 gives 52428800; zero or a
            // negative setting gives 0.
            recorder = std::make_unique<UndoRecorder>(platform_.fs, platform_.clock, undoRoot_,
                                                      GetCurrentProcessId(),
                                                      UndoCopyCap(data.F_Settings.F_UndoCapMB));
            // With the crash-test variable set, testHook owns a wrapper around the recorder and
            // services.journal points at the wrapper; without it, services.journal points at the
            // recorder itself.
            services.journal = WithTestKill(recorder.get(), testHook);
        }
        // Locals are destroyed in reverse order, so this clears the photo store's sink after the
        // process is gone but before testHook and recorder are freed, even when Execute throws.
        struct SinkScope {
            PhotoStore& store;
            ~SinkScope() { store.SetUndoSink(nullptr); }
        } scope{*photos_};
        photos_->SetUndoSink(recorder.get());
        TProcess process(data.F_FI, data.F_FO, data.F_Env, services, listeners,
                         ui::ProcessMessages);
        return process.Execute();
    };
    // The window enters its running state when the undo begins, and shows
    // its progress and pumps its messages between the items.
    auto undoLastRun = [this](const ui::UndoHooks& window) {
        // Does nothing until CreateReportWindow has set the main window, since the owner handle
        // and the log control come from it.
        if (!mainWindow_) return;
        RunUndoCommand(UndoCommandContext{.platform = platform_,
                                          .format = dateFormat_,
                                          .messages = messages(),
                                          .data = *data_,
                                          .root = undoRoot_,
                                          .owner = mainWindow_->Handle(),
                                          .log = &mainWindow_->form().get<ui::RichEdit>(L"RS_Log"),
                                          .report = report_.get(),
                                          .started = window.started,
                                          .progress = window.progress});
    };
    // The report window is made after the main window: these look it up
    // when they run. The window's default ends the program when it closes.
    return ui::MainFormContext{.platform = platform_,
                               .data = *data_,
                               .catalogue = language_.catalogue.get(),
                               .photo = photoSource_,
                               .dateFormat = &dateFormat_,
                               .mode = mode,
                               .commandLine = commandLine,
                               .runProcess = runProcess,
                               .showReport =
                                   [this] {
                                       if (report_) report_->Show();
                                   },
                               .hideReport =
                                   [this] {
                                       if (report_) report_->Hide();
                                   },
                               .exportReport =
                                   [this] {
                                       // Export needs both the report window and the main window's
                                       // log lines, so it does nothing until both exist.
                                       if (!report_ || !mainWindow_) return;
                                       ui::ExportReports(
                                           mainWindow_->Handle(), platform_.fs, messages(),
                                           mainWindow_->form().get<ui::RichEdit>(L"RS_Log").lines(),
                                           *report_);
                                   },
                               .undoLastRun = undoLastRun,
                               .terminate = {}};
}

// Records the main window first so the callbacks above can reach its handle and log. Returns the
// report window's Create result; RunKorvapp exits with 1 on false.
bool Korvapp::CreateReportWindow(ui::TMN_Form& mainWindow) {
    mainWindow_ = &mainWindow;
    report_ = std::make_unique<ui::TREP_Form>(
        ui::ReportFormContext{*data_, language_.catalogue.get(), messages()});
    return report_->Create();
}

}  // namespace korv::app
