#include "app/composition.h"

#include "core/fixed_dates.h"
#include "engine/process.h"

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

namespace {
// The engine's listener in front of the window's.
class ForwardToWindow final : public RunListener {
public:
    explicit ForwardToWindow(ui::RunListener& window) : window_(window) {}
    void Log_Messages(int P_State) override { window_.Log_Messages(P_State); }

private:
    ui::RunListener& window_;
};
}  // namespace

ui::MainFormContext Korvapp::MainFormContext(ui::StartMode mode, const std::wstring& commandLine) {
    auto runProcess = [this](TData& data, ui::RunListener& window) {
        ProcessServices services{platform_.fs,    platform_.tz, platform_.clock,
                                 platform_.random, dateFormat_,  *photoSource_,
                                 photos_.get(),    &messages()};
        ForwardToWindow forward(window);
        TProcess process(data.F_FI, data.F_FO, data.F_Env, services, {&forward},
                         [&window] { window.ProcessMessages(); });
        RunOutcome outcome = process.Execute();
        if (!outcome.ok()) window.RunFailed(outcome.error);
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
