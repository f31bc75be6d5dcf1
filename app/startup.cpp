/*
 * Drives start-up in a fixed order: build Korvapp, choose the start mode from the arguments,
 * create the data, test the launch event, build the main and report windows, then run the message
 * loop. The hooks let a caller replace the information box and watch the running windows.
 */
#include "app/startup.h"

#include "app/composition.h"
#include "app/launch_checks.h"
#include "core/handover.h"
#include "ui/main_form.h"
#include "ui/message_box.h"
#include "ui/message_pump.h"

namespace korv::app {

int RunKorvapp(const StartupHooks& hooks) {
    auto inform = hooks.showInformation ? hooks.showInformation : [](const std::wstring& text) {
        ui::ShowInformation(nullptr, text);
    };

    Korvapp app(ProgramPath());

    const std::vector<std::wstring> args = CommandLineArguments();
    // "/undo": undo the last run, with no selection.
    const bool undoMode = args.size() == 1 && _wcsicmp(args[0].c_str(), L"/undo") == 0;
    const bool commandLineMode = args.size() == 1 && !undoMode;
    if (commandLineMode) {
        // Refused before any window exists: nothing is read, changed or saved.
        HandoverParse parsed = ParseHandover(args[0]);
        if (!parsed.ok()) {
            inform(DescribeHandoverError(parsed.error, app.messages()));
            return 1;
        }
    }

    app.CreateData();

    // Undo and command-line modes skip the event test; otherwise a missing event shows the launch
    // hint and exits with 0.
    if (!commandLineMode && !undoMode && !LaunchEventExists()) {
        inform(app.messages().MSG_GLLaunchHint);
        return 0;
    }

    DisableWow64Redirection();

    ui::MainFormContext context = app.MainFormContext(undoMode          ? ui::StartMode::Undo
                                                      : commandLineMode ? ui::StartMode::CommandLine
                                                                        : ui::StartMode::Explorer,
                                                      commandLineMode ? args[0] : std::wstring());
    if (hooks.handOverTimeoutMs) context.handOverTimeoutMs = hooks.handOverTimeoutMs;
    ui::TMN_Form mainForm(std::move(context));
    if (!mainForm.Create()) return 1;
    // TFOF_Form and TFIF_Form are created here, in this order, when they
    // exist; TREP_Form after them.
    if (!app.CreateReportWindow(mainForm)) return 1;

    RunningApp running{app.data(), mainForm.Handle(), commandLineMode};
    // The main window may already be closed after Create; it is then not shown, but the hooks and
    // the message loop still run.
    if (!mainForm.Closed()) mainForm.Show();
    if (hooks.windowsCreated) hooks.windowsCreated(running);

    int code = ui::RunMessageLoop();
    if (hooks.finished) hooks.finished(running);
    return code;
}

}  // namespace korv::app
