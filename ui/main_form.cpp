#include "ui/main_form.h"

#include <vector>

#include "core/data.h"
#include "core/handover_event.h"
#include "core/intake.h"
#include "core/window_position.h"
#include "lang/catalogue.h"
#include "lang/messages.h"
#include "lang/option_lists.h"
#include "report/processing_log.h"
#include "sys/platform.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/guarded.h"
#include "ui/controls.h"
#include "ui/dialogs/filter_dialog.h"
#include "ui/failure_report.h"
#include "ui/form.h"
#include "ui/message_box.h"
#include "ui/message_pump.h"
#include "ui/pages/about_page.h"
#include "ui/pages/date_time_menu.h"
#include "ui/pages/page_copy.h"
#include "ui/pages/properties_page.h"
#include "ui/pages/reporting_page.h"
#include "ui/pages/settings_page.h"
#include "ui/translate_forms.h"

namespace korv::ui {

namespace {
constexpr wchar_t kTitle[] = L"Korvane 8";
constexpr UINT_PTR kHandOverTimer = 1;
constexpr UINT_PTR kUndoTimer = 2;  // Undo mode: the command once the window shows
// During an undo: how often the window's messages are pumped, and how often
// the progress labels change (as often as during a run).
constexpr ULONGLONG kUndoPumpMs = 10;
constexpr ULONGLONG kUndoProgressMs = 250;

// A snapshot source for a program without photo services: no photo dates.
class NoPhotoDates final : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

}  // namespace

class TMN_Form::Impl final {
public:
    Impl(TMN_Form& owner, MainFormContext context)
        : owner_(owner),
          ctx_(std::move(context)),
          data_(ctx_.data),
          env_(ctx_.data.F_Env),
          settings_(ctx_.data.F_Settings),
          messages_(ResolveMessages(ctx_.catalogue)),
          lists_(BuildOptionLists(ctx_.catalogue)),
          form_(L"MN_Form", Form::Params{.className = kClassName,
                                         .caption = kTitle,
                                         .clientWidth = 414,
                                         .clientHeight = 457,
                                         .left = 480,
                                         .top = 197}) {}
    ~Impl() { SetFailureLog(window_, nullptr); }

    bool Create();
    void Show() { FormShow(); }
    void Log_Messages(int P_State);
    void LogError(const std::wstring& error);

    void buildControls();

    // Handlers and operations, named as the window's design names them.
    void FormCreate();
    void FormShow();
    void FormClose();
    bool HandOver(const std::wstring& text);
    LRESULT OnCopyData(const COPYDATASTRUCT* data);
    void OnHandOverTimeout();
    void UI_Initialize();
    void UI_UpdateState(bool enabled);
    void MN_UpdateState(bool enabled);
    void StoreAllControls(Component* sender);
    void DetectControlChanges(Component* sender);
    void MN_ButProcessing(Button* sender);
    void RunProcess();
    void UndoLastRun();
    void UndoStarted();
    void UndoProgress(size_t done, size_t total, const std::wstring& path);
    void Close() { form_.close(); }
    template <typename D>
    int ShowFilter(D& dialog);
    void Terminate() {
        if (ctx_.terminate)
            ctx_.terminate();
        else
            PostQuitMessage(0);
    }

    TMN_Form& owner_;
    MainFormContext ctx_;
    TData& data_;
    TEnv& env_;
    TSettings& settings_;
    TMessages messages_;
    TOptionLists lists_;
    Form form_;
    HWND window_ = nullptr;  // kept for the failure log after the window is gone
    bool closed_ = false;
    NoPhotoDates noPhotos_;
    Win32DateFormat localeFormat_;

    TabControl* selector_ = nullptr;
    TabPage *tsFolder_ = nullptr, *tsFile_ = nullptr, *tsReporting_ = nullptr,
            *tsSettings_ = nullptr, *tsAbout_ = nullptr;
    CheckBox* simulate_ = nullptr;
    Button *butOK_ = nullptr, *butCancel_ = nullptr, *butApply_ = nullptr;

    // The pages, and the orders in which the window calls them (load: FI,
    // FO, RS, GS, AB; store and update: FI, FO, RS, GS).
    std::unique_ptr<FilePropertiesPage> fiPage_;
    std::unique_ptr<FolderPropertiesPage> foPage_;
    std::unique_ptr<ReportingPage> rsPage_;
    std::unique_ptr<SettingsPage> gsPage_;
    std::unique_ptr<AboutPage> abPage_;
    std::vector<Page*> loadOrder_, storeOrder_, updateOrder_;
    std::unique_ptr<ProcessingLog> log_;
    std::unique_ptr<TFOF_Form> fofForm_;
    std::unique_ptr<TFIF_Form> fifForm_;
    std::unique_ptr<DateTimeMenu> dtMenu_;
    std::unique_ptr<PageCopy> pageCopy_;

    bool initialized_ = false;     // UI_Initialize filled the pages
    bool handOverTaken_ = false;   // the one hand-over of this process arrived
    bool running_ = false;         // FProcess: a run is going on
    bool endLinePending_ = false;  // the run's summary is written, its end line not yet
    bool closeAfterRun_ = false;   // the window was closed during a run or an undo
    bool undoing_ = false;         // "Undo last run" is going on, its question included
    bool undoStarted_ = false;     // ... and has put the window in its running state
    ULONGLONG undoPumped_ = 0, undoShown_ = 0;  // ticks of the last pump and label change
    int grownDesign_ = 0;                       // growth already applied for extra tab rows
};

// ---- Creation ---------------------------------------------------------------

bool TMN_Form::Impl::Create() {
    if (!form_.create()) return false;
    buildControls();
    // What a handler of this window throws is written to the run log.
    InstallFailureReporter();
    window_ = form_.hwnd();
    SetFailureLog(window_, [this](const std::wstring& text) { LogError(text); });
    form_.onClose = [this] {
        if (running_) {
            // The run stops at its next check; the window closes when it
            // has unwound (MN_ButProcessing).
            env_.F_RunCanceled = true;
            closeAfterRun_ = true;
            return;
        }
        if (undoing_) {
            // An undo is not cut short: the window closes once it has dealt
            // with every item and marked the journal (UndoLastRun).
            closeAfterRun_ = true;
            return;
        }
        FormClose();
    };
    form_.onMessage = [this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (message == WM_COPYDATA) {
            result = OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
            return true;
        }
        if (message == WM_TIMER && wParam == kHandOverTimer) {
            OnHandOverTimeout();
            result = 0;
            return true;
        }
        if (message == WM_TIMER && wParam == kUndoTimer) {
            KillTimer(form_.hwnd(), kUndoTimer);
            UndoLastRun();
            result = 0;
            return true;
        }
        return false;
    };
    FormCreate();
    // The filter dialogs come right after the main window, folder first.
    FilterDialogContext filters{data_, messages_, lists_, ctx_.catalogue};
    fofForm_ = std::make_unique<TFOF_Form>(filters);
    fifForm_ = std::make_unique<TFIF_Form>(filters);
    if (!closed_) {
        fofForm_->Create();
        fifForm_->Create();
    }
    return true;
}

void TMN_Form::Impl::buildControls() {
    Form& f = form_;
    selector_ = &f.add<TabControl>(L"MN_Selector", f,
                                   TabControl::Params{.bounds = {8, 12, 400, 403}});
    tsFolder_ = &f.add<TabPage>(L"MN_TSFolder", *selector_,
                                TabPage::Params{.caption = L"Folder Properties"});
    tsFile_ = &f.add<TabPage>(L"MN_TSFile", *selector_,
                              TabPage::Params{.caption = L"File Properties"});
    tsReporting_ = &f.add<TabPage>(L"MN_TSReporting", *selector_,
                                   TabPage::Params{.caption = L"Reporting"});
    tsSettings_ = &f.add<TabPage>(L"MN_TSSettings", *selector_,
                                  TabPage::Params{.caption = L"Settings"});
    tsAbout_ = &f.add<TabPage>(L"MN_TSAbout", *selector_, TabPage::Params{.caption = L"About"});

    PageContext pages{f, data_, messages_, lists_,
                      [this](Component* sender) { DetectControlChanges(sender); }};
    foPage_ = std::make_unique<FolderPropertiesPage>(pages, *tsFolder_);
    fiPage_ = std::make_unique<FilePropertiesPage>(pages, *tsFile_);
    // After a filter dialog the pages' state follows the filter (FI_Config).
    // "Advanced" opens the window's own filter dialogs (created after the
    // pages, so they are looked up at the click); a context may put its own
    // in their place.
    auto fileFilter = ctx_.showFileFilter ? ctx_.showFileFilter : [this] { ShowFilter(*fifForm_); };
    auto folderFilter = ctx_.showFolderFilter ? ctx_.showFolderFilter
                                              : [this] { ShowFilter(*fofForm_); };
    fiPage_->setFilterDialog(fileFilter, [this] { UI_UpdateState(true); });
    foPage_->setFilterDialog(folderFilter, [this] { UI_UpdateState(true); });
    DateFormat& format = ctx_.dateFormat ? *ctx_.dateFormat : localeFormat_;
    rsPage_ = std::make_unique<ReportingPage>(
        pages, *tsReporting_, format,
        ReportingPage::Actions{
            ctx_.showReport, ctx_.exportReport,
            ctx_.undoLastRun ? std::function<void()>([this] { UndoLastRun(); }) : nullptr});
    gsPage_ = std::make_unique<SettingsPage>(pages, *tsSettings_, *fiPage_, *foPage_);
    abPage_ = std::make_unique<AboutPage>(pages, *tsAbout_, ctx_.programFile);
    // Built in the order of the tabs, so that the tab order follows them.
    for (Page* p : {static_cast<Page*>(foPage_.get()), static_cast<Page*>(fiPage_.get()),
                    static_cast<Page*>(rsPage_.get()), static_cast<Page*>(gsPage_.get()),
                    static_cast<Page*>(abPage_.get())})
        p->build();
    loadOrder_ = {fiPage_.get(), foPage_.get(), rsPage_.get(), gsPage_.get(), abPage_.get()};
    storeOrder_ = {fiPage_.get(), foPage_.get(), rsPage_.get(), gsPage_.get()};
    updateOrder_ = {fiPage_.get(), foPage_.get(), rsPage_.get(), gsPage_.get()};
    dtMenu_ = std::make_unique<DateTimeMenu>(
        f, data_, *fiPage_, *foPage_,
        DateTimeMenu::Hooks{.now =
                                [this] {
                                    TDateTime now = 0;
                                    SystemTimeToDateTime(ctx_.platform.clock.localNow(), now);
                                    return now;
                                },
                            .changed = [this] { DetectControlChanges(nullptr); }});
    pageCopy_ = std::make_unique<PageCopy>(f, *fiPage_, *foPage_, [this] {
        env_.F_RunChanged = true;
        UI_UpdateState(true);
    });
    log_ = std::make_unique<ProcessingLog>(messages_, ctx_.platform.clock, *rsPage_);

    simulate_ = &f.add<CheckBox>(
        L"MN_Simulate", f,
        CheckBox::Params{.caption = L"Simulation mode", .bounds = {12, 428, 150, 17}});
    butOK_ = &f.add<Button>(L"MN_ButOK", f,
                            Button::Params{.caption = L"OK", .bounds = {175, 425, 75, 23}});
    butCancel_ = &f.add<Button>(L"MN_ButCancel", f,
                                Button::Params{.caption = L"Cancel", .bounds = {255, 425, 75, 23}});
    butApply_ = &f.add<Button>(L"MN_ButApply", f,
                               Button::Params{.caption = L"Apply", .bounds = {333, 425, 75, 23}});
    f.setCancelButton(butCancel_);

    simulate_->onClick = [this] { DetectControlChanges(simulate_); };
    butOK_->onClick = [this] { MN_ButProcessing(butOK_); };
    butCancel_->onClick = [this] { MN_ButProcessing(butCancel_); };
    butApply_->onClick = [this] { MN_ButProcessing(butApply_); };
}

void TMN_Form::Impl::FormCreate() {
    data_.ReadAllConfig();
    if (ctx_.mode == StartMode::Undo) {
        // No selection: only the log is of use. The pages keep their design
        // values and the configuration is not written at close.
        handOverTaken_ = true;
        tsFolder_->setTabVisible(false);
        tsFile_->setTabVisible(false);
        selector_->setActivePage(*tsReporting_);
        SetTimer(form_.hwnd(), kUndoTimer, 1, nullptr);
        return;
    }
    if (ctx_.mode == StartMode::CommandLine) {
        HandOver(ctx_.commandLine);
        return;
    }
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE,
                              HandOverEventName(GetCurrentProcessId()).c_str());
    if (!event) {
        ShowInformation(form_.hwnd(), messages_.MSG_GLShellNoData);
        Close();
        return;
    }
    SetEvent(event);
    CloseHandle(event);
    // The extension sends its WM_COPYDATA as soon as it sees the event; if
    // it never comes (the extension died), do not wait forever.
    SetTimer(form_.hwnd(), kHandOverTimer, ctx_.handOverTimeoutMs, nullptr);
}

LRESULT TMN_Form::Impl::OnCopyData(const COPYDATASTRUCT* data) {
    if (handOverTaken_ || closed_ || !data) return 0;
    // The buffer belongs to the sender and lives only during this message:
    // copy it now. The text ends at its first null or at the end of the
    // buffer, whichever comes first, whatever cbData claims beyond that.
    std::wstring text;
    if (data->lpData && data->cbData >= sizeof(wchar_t)) {
        const auto* chars = static_cast<const wchar_t*>(data->lpData);
        size_t limit = data->cbData / sizeof(wchar_t);
        size_t n = 0;
        while (n < limit && chars[n] != L'\0') ++n;
        text.assign(chars, n);
    }
    return HandOver(text) ? 1 : 0;
}

bool TMN_Form::Impl::HandOver(const std::wstring& text) {
    if (handOverTaken_) return false;
    handOverTaken_ = true;
    KillTimer(form_.hwnd(), kHandOverTimer);
    PhotoDateSource& photos = ctx_.photo ? *ctx_.photo : static_cast<PhotoDateSource&>(noPhotos_);
    SnapshotServices services{ctx_.platform.fs, ctx_.platform.tz, photos};
    SelectionHints hints{messages_.MSG_FISelectionHint, messages_.MSG_FOSelectionHint};
    IntakeResult result = TakeSelection(text, env_, data_.F_FI, data_.F_FO, services, hints);
    if (!result.ok()) {
        // Let the sender go before the box: it waits inside SendMessage.
        if (InSendMessage()) ReplyMessage(0);
        ShowInformation(form_.hwnd(), DescribeHandoverError(result.error, messages_));
        Close();
        return false;
    }
    UI_Initialize();
    if (env_.F_IntFONum == 0) {
        tsFolder_->setTabVisible(false);
        selector_->setActivePage(*tsFile_);
    } else {
        selector_->setActivePage(*tsFolder_);
    }
    return true;
}

void TMN_Form::Impl::OnHandOverTimeout() {
    KillTimer(form_.hwnd(), kHandOverTimer);
    if (handOverTaken_) return;
    handOverTaken_ = true;  // a late message finds the window closing
    ShowInformation(form_.hwnd(), messages_.MSG_GLShellNoData);
    Close();
}

// ---- Showing ------------------------------------------------------------------

void TMN_Form::Impl::FormShow() {
    TranslateForms({&form_}, ctx_.catalogue);

    RECT r = form_.windowRect();
    WindowRect place{r.left, r.top, r.right - r.left, r.bottom - r.top};
    place = PlaceWindow(settings_.F_PosMN, place, GetSystemMetrics(SM_CXVIRTUALSCREEN),
                        GetSystemMetrics(SM_CYVIRTUALSCREEN), false);
    form_.moveTo(place.left, place.top);

    // Longer (translated) captions may wrap the tabs into more rows: make
    // room for them below the pages.
    int rows = selector_->rowCount();
    int extra = rows > 1 ? (form_.textHeight() + 6) * (rows - 1) : 0;
    int extraDesign = MulDiv(extra, 96, form_.dpi()) - grownDesign_;
    if (extraDesign != 0) {
        grownDesign_ += extraDesign;
        form_.growBy(0, form_.scale(extraDesign));
        Bounds b = selector_->bounds();
        b.height += extraDesign;
        selector_->setBounds(b);
        selector_->layoutPages();
        for (Component* c : {static_cast<Component*>(simulate_), static_cast<Component*>(butApply_),
                             static_cast<Component*>(butCancel_), static_cast<Component*>(butOK_)})
            c->moveBy(0, extraDesign);
    }
    form_.show();
}

// ---- State --------------------------------------------------------------------

void TMN_Form::Impl::UI_Initialize() {
    env_.F_RunStartInit = true;
    for (Page* p : loadOrder_) p->load();
    env_.F_RunStartInit = false;
    initialized_ = true;
    UI_UpdateState(true);
}

void TMN_Form::Impl::UI_UpdateState(bool enabled) {
    if (env_.F_RunStartInit) return;
    MN_UpdateState(enabled);
    for (Page* p : updateOrder_) p->updateState(enabled);
}

void TMN_Form::Impl::MN_UpdateState(bool enabled) {
    form_.setCaption(simulate_->checked() ? std::wstring(kTitle) + messages_.MSG_GLSimulation
                                          : std::wstring(kTitle));
    env_.F_RunSimulate = simulate_->checked();
    simulate_->setEnabled(enabled);
    // An undo runs to its end: it has nothing to cancel.
    butCancel_->setEnabled(!undoStarted_);
    bool commands = !env_.F_RunProcessing && env_.F_RunChanged;
    butOK_->setEnabled(commands);
    butApply_->setEnabled(commands);
}

void TMN_Form::Impl::StoreAllControls(Component* sender) {
    for (Page* p : storeOrder_) p->store(sender);
}

void TMN_Form::Impl::DetectControlChanges(Component* sender) {
    if (env_.F_RunStartInit) return;
    if (env_.F_RunProcessing) {
        // Only the detailed-logging switch acts during a run, at once.
        settings_.F_OtherDetail = rsPage_->detailedLogging().checked();
        return;
    }
    if (sender == &rsPage_->detailedLogging()) return;
    env_.F_RunChanged = true;
    StoreAllControls(sender);
    UI_UpdateState(true);
}

template <typename D>
int TMN_Form::Impl::ShowFilter(D& dialog) {
    if (closed_ || running_ || undoing_ || !initialized_) return IDCANCEL;
    int code = dialog.ShowModal(form_);
    // OK may have marked the options as changed.
    UI_UpdateState(true);
    return code;
}

// ---- Commands -------------------------------------------------------------------

void TMN_Form::Impl::MN_ButProcessing(Button* sender) {
    // Disabled during an undo; Esc would still reach Cancel.
    if (undoing_) return;
    if (env_.F_RunChanged && !env_.F_RunSimulate && sender == butOK_ && settings_.F_OtherOK) {
        if (!ConfirmYesCancel(form_.hwnd(), messages_.MSG_GLButOkWarning)) return;
    }
    if ((sender == butApply_ || sender == butOK_) && !running_) {
        env_.F_RunChanged = false;
        ui::ProcessMessages();
        StoreAllControls(sender);
        UI_UpdateState(false);
        selector_->setActivePage(*tsReporting_);
        butOK_->setEnabled(false);
        butApply_->setEnabled(false);
        if (env_.F_RunSimulate && ctx_.showReport) ctx_.showReport();
        RunProcess();
        if (closeAfterRun_) {
            FormClose();
            return;
        }
    }
    if (sender == butOK_) {
        if (!env_.F_RunCanceled && !env_.F_RunSimulate && env_.F_RunFIFailed == 0 &&
            env_.F_RunFOFailed == 0 && !settings_.F_OtherShow) {
            Close();
            return;
        }
    }
    if (sender == butCancel_) {
        if (running_) {
            env_.F_RunCanceled = true;
        } else {
            Close();
            return;
        }
    }
    UI_UpdateState(true);
}

void TMN_Form::Impl::Log_Messages(int P_State) {
    if (P_State == 2 && running_) {
        // The end line waits for the run's outcome (RunProcess), so that an
        // error which ended the run is reported above it.
        log_->WriteSummary(env_);
        endLinePending_ = true;
        return;
    }
    log_->Log_Messages(P_State, env_);
}

void TMN_Form::Impl::RunProcess() {
    running_ = true;
    endLinePending_ = false;
    std::wstring error;
    try {
        if (ctx_.runProcess) error = ctx_.runProcess(data_, owner_).error;
    } catch (...) {
        error = win32::CurrentExceptionText();
    }
    if (endLinePending_)
        log_->WriteEnd(error);
    else
        LogError(error);  // the run ended before its summary
    endLinePending_ = false;
    // Whatever ended the run, the window is idle and usable again.
    env_.F_RunProcessing = false;
    running_ = false;
}

// An undo is run like a run: the window is in its running state while it
// lasts, shows its progress and pumps its messages between items.
void TMN_Form::Impl::UndoLastRun() {
    if (running_ || undoing_ || closed_ || !ctx_.undoLastRun) return;
    undoing_ = true;
    undoStarted_ = false;
    const UndoHooks hooks{[this] { UndoStarted(); },
                          [this](size_t done, size_t total, const std::wstring& path) {
                              UndoProgress(done, total, path);
                          }};
    try {
        ctx_.undoLastRun(hooks);
    } catch (...) {
        LogError(win32::CurrentExceptionText());
    }
    // Whatever ended the undo, the window is idle and usable again.
    undoing_ = false;
    if (undoStarted_) {
        undoStarted_ = false;
        env_.F_RunProcessing = false;
        rsPage_->setProgress(L"", L"");
        UI_UpdateState(true);
    }
    if (closeAfterRun_) FormClose();
}

void TMN_Form::Impl::UndoStarted() {
    if (!undoing_ || undoStarted_) return;
    undoStarted_ = true;
    undoPumped_ = undoShown_ = 0;
    // OK and Apply off, option changes ignored, as during a run.
    env_.F_RunProcessing = true;
    rsPage_->setProgress(L"", L"");
    UI_UpdateState(false);
    selector_->setActivePage(*tsReporting_);
}

void TMN_Form::Impl::UndoProgress(size_t done, size_t total, const std::wstring& path) {
    // Called for each item: a tick check keeps it cheap.
    const ULONGLONG now = GetTickCount64();
    if (!undoStarted_ || now - undoPumped_ < kUndoPumpMs) return;
    undoPumped_ = now;
    if (now - undoShown_ >= kUndoProgressMs) {
        undoShown_ = now;
        rsPage_->setProgress(FormatPlaceholders(messages_.MSG_GLUndoProgress,
                                                {std::to_wstring(done), std::to_wstring(total)}),
                             CurrentText(messages_, path));
    }
    ProcessMessages();
}

void TMN_Form::Impl::LogError(const std::wstring& error) {
    if (!error.empty() && rsPage_) rsPage_->log().appendLine(error, false);
}

// ---- Closing --------------------------------------------------------------------

void TMN_Form::Impl::FormClose() {
    if (closed_) return;
    closed_ = true;
    KillTimer(form_.hwnd(), kHandOverTimer);
    if (ctx_.hideReport) ctx_.hideReport();
    // A window that never got its selection holds design defaults, not the
    // user's options: writing them would overwrite the saved configuration.
    if (initialized_) {
        RECT r = form_.windowRect();
        settings_.F_PosMN = PosToString(r.top, r.left, 0, 0);
        StoreAllControls(nullptr);
        data_.WriteAllConfig();
    }
    SetFailureLog(window_, nullptr);
    form_.destroy();
    Terminate();
}

// ---- TMN_Form -------------------------------------------------------------------

TMN_Form::TMN_Form(MainFormContext context)
    : impl_(std::make_unique<Impl>(*this, std::move(context))) {}
TMN_Form::~TMN_Form() = default;

bool TMN_Form::Create() { return impl_->Create(); }
void TMN_Form::Show() {
    if (!impl_->closed_) impl_->Show();
}
HWND TMN_Form::Handle() const { return impl_->form_.hwnd(); }
Form& TMN_Form::form() { return impl_->form_; }
bool TMN_Form::Closed() const { return impl_->closed_; }
int TMN_Form::ShowFileFilter() { return impl_->ShowFilter(*impl_->fifForm_); }
int TMN_Form::ShowFolderFilter() { return impl_->ShowFilter(*impl_->fofForm_); }
Form& TMN_Form::fileFilterForm() { return impl_->fifForm_->form(); }
Form& TMN_Form::folderFilterForm() { return impl_->fofForm_->form(); }
void TMN_Form::Log_Messages(int P_State) { impl_->Log_Messages(P_State); }

}  // namespace korv::ui
