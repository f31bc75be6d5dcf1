#include "app/composition.h"

#include "core/fixed_dates.h"
#include "engine/process.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/message_pump.h"
#include "ui/report_export_command.h"

namespace korv::app {

Korvapp::Korvapp(const std::wstring& programPath) : platform_(win32_.platform()) {
    InitFixedDates(platform_.clock);
    language_ = LoadLanguage(platform_.fs, programPath);
    photos_ = std::make_unique<PhotoStore>(platform_.fs);
    photoSource_ = photos_.get();
}

Korvapp::~Korvapp() = default;

void Korvapp::CreateData() {
    data_ = std::make_unique<TData>(platform_.registry, messages().MSG_FODefaultHint,
                                    messages().MSG_FIDefaultHint);
}

ui::MainFormContext Korvapp::MainFormContext(ui::StartMode mode, const std::wstring& commandLine) {
    auto runProcess = [this](TData& data, RunListener& window) {
        ProcessServices services{platform_.fs, platform_.tz,  platform_.clock, platform_.random,
                                 dateFormat_,  *photoSource_, photos_.get(),   &messages()};
        std::vector<RunListener*> listeners{&window};
        if (report_) listeners.push_back(report_.get());  // after the main window
        TProcess process(data.F_FI, data.F_FO, data.F_Env, services, listeners,
                         ui::ProcessMessages);
        return process.Execute();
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
                                       if (!report_ || !mainWindow_) return;
                                       ui::ExportReports(
                                           mainWindow_->Handle(), platform_.fs, messages(),
                                           mainWindow_->form().get<ui::RichEdit>(L"RS_Log").lines(),
                                           *report_);
                                   },
                               .terminate = {}};
}

bool Korvapp::CreateReportWindow(ui::TMN_Form& mainWindow) {
    mainWindow_ = &mainWindow;
    report_ = std::make_unique<ui::TREP_Form>(
        ui::ReportFormContext{*data_, language_.catalogue.get(), messages()});
    return report_->Create();
}

}  // namespace korv::app
