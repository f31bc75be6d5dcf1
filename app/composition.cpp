#include "app/composition.h"

#include <windows.h>

#include "core/fixed_dates.h"
#include "engine/process.h"
#include "engine/undo/undo_recorder.h"
#include "ui/message_pump.h"

namespace korv::app {

namespace {
// %LOCALAPPDATA%\Korvane\Undo: journals hold this machine's paths and photo
// copies, so they stay out of the roaming profile. Empty without the variable.
std::wstring UndoJournalFolder() {
    std::wstring value(32768, L'\0');
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(),
                                            static_cast<DWORD>(value.size()));
    if (n == 0 || n >= value.size()) return {};
    value.resize(n);
    return value + L"\\Korvane\\Undo";
}
}  // namespace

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
        const std::wstring journalFolder = UndoJournalFolder();
        std::unique_ptr<UndoRecorder> journal;
        if (!journalFolder.empty()) {
            journal = std::make_unique<UndoRecorder>(platform_.fs, platform_.clock, journalFolder,
                                                     GetCurrentProcessId());
            services.journal = journal.get();
        }
        // The detailed report window will listen after the main window.
        TProcess process(data.F_FI, data.F_FO, data.F_Env, services, {&window},
                         ui::ProcessMessages);
        return process.Execute();
    };
    // The detailed report window does not exist yet; the window's default
    // ends the program when it closes.
    return ui::MainFormContext{.platform = platform_,
                               .data = *data_,
                               .catalogue = language_.catalogue.get(),
                               .photo = photoSource_,
                               .dateFormat = &dateFormat_,
                               .mode = mode,
                               .commandLine = commandLine,
                               .runProcess = runProcess,
                               .showReport = {},
                               .hideReport = {},
                               .terminate = {}};
}

}  // namespace korv::app
