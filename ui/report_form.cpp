#include "ui/report_form.h"

#include <algorithm>

#include "core/data.h"
#include "core/window_position.h"
#include "lang/messages.h"
#include "report/detailed_report_listener.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/translate_forms.h"

namespace korv::ui {

namespace {
// Design pixels (96 DPI).
constexpr int kClientWidth = 760, kClientHeight = 420;
constexpr int kMinWindowWidth = 650, kMinWindowHeight = 340;  // the whole window
constexpr int kMargin = 4;
constexpr int kBottomRow = 36;  // "Show old values" and "Close" below the pages
constexpr int kSplitterHeight = 8;
constexpr int kMinListHeight = 40;
constexpr int kMinFailureHeight = 1;
constexpr COLORREF kFailureRed = RGB(255, 0, 0);
// While the window is visible during a run, the lists' row counts follow
// the model at most twice a second, and never more often than keeps their
// refresh within a fiftieth of the run: a refresh repaints the scroll bar,
// and under Wine every themed part of it is a round trip to the server, so
// on a busy machine one refresh can take tens of milliseconds. Every
// failure shows at once.
constexpr double kRowRefreshSeconds = 0.5;
constexpr double kRefreshShare = 50;

int ToDesign(int devicePixels, int dpi) { return MulDiv(devicePixels, 96, dpi); }

LONGLONG Ticks() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}
}  // namespace

class TREP_Form::Impl final {
public:
    // One page: its list of successes over the splitter and the failure area.
    struct PageView {
        explicit PageView(ItemKind k) : kind(k) {}
        ItemKind kind;
        TabPage* tab = nullptr;
        ListView* list = nullptr;
        Splitter* split = nullptr;
        RichEdit* failures = nullptr;
        int failureHeight = kMinFailureHeight;  // design pixels, kept over resizes
        size_t rowsShown = 0, failuresShown = 0;
        ListView::CellText cells;  // from the model
    };

    explicit Impl(ReportFormContext context)
        : ctx_(std::move(context)),
          env_(ctx_.data.F_Env),
          settings_(ctx_.data.F_Settings),
          listener_(report_, env_, settings_, ctx_.messages),
          form_(L"REP_Form", Form::Params{.className = kClassName,
                                          .caption = L"Detailed Reporting",
                                          .clientWidth = kClientWidth,
                                          .clientHeight = kClientHeight,
                                          .resizable = true}) {
        LARGE_INTEGER frequency{};
        if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
            ticksPerSecond_ = frequency.QuadPart;
        listener_.onReset = [this] { ResetViews(); };
        listener_.onChanged = [this](ItemKind kind) { Sync(view(kind), RowsDue()); };
    }

    bool Create();
    void buildPage(PageView& v, const wchar_t* tabName, const wchar_t* caption, const wchar_t* list,
                   const wchar_t* split, const wchar_t* failures);
    void FormCreate();
    void FormShow();
    void FormHide();
    void UI_Update();
    void Layout();
    void LayoutPage(PageView& v, bool keepList);
    void ResetViews();
    void Sync(PageView& v, bool rows);
    bool RowsDue();

    PageView& view(ItemKind kind) { return kind == ItemKind::Folder ? folders_ : files_; }
    const PageView& view(ItemKind kind) const {
        return kind == ItemKind::Folder ? folders_ : files_;
    }

    ReportFormContext ctx_;
    TEnv& env_;
    TSettings& settings_;
    DetailedReport report_;
    DetailedReportListener listener_;
    Form form_;
    TabControl* selector_ = nullptr;
    CheckBox* oldValues_ = nullptr;
    Button* butClose_ = nullptr;
    PageView folders_{ItemKind::Folder}, files_{ItemKind::File};
    // Performance-counter ticks: when the lists last took the row count,
    // and what that refresh (with its repaint) took.
    LONGLONG lastRowRefresh_ = 0;
    LONGLONG refreshCost_ = 0;
    LONGLONG ticksPerSecond_ = 1;
    // Kept here: asking the system whether the window is visible costs a
    // round trip to the Wine server, too much for every row.
    bool shown_ = false;
};

bool TREP_Form::Impl::Create() {
    if (!form_.create()) return false;
    Form& f = form_;
    selector_ = &f.add<TabControl>(
        L"REP_Selector", f,
        TabControl::Params{.bounds = {kMargin, kMargin, kClientWidth - 2 * kMargin,
                                      kClientHeight - kMargin - kBottomRow}});
    buildPage(folders_, L"REP_TSFOLog", L"Folder Reporting", L"REP_LogFOSuccess", L"REP_LogFOSplit",
              L"REP_LogFOFailure");
    buildPage(files_, L"REP_TSFILog", L"File Reporting", L"REP_LogFISuccess", L"REP_LogFISplit",
              L"REP_LogFIFailure");
    oldValues_ = &f.add<CheckBox>(L"REP_OldValues", f,
                                  CheckBox::Params{.caption = L"Show old values",
                                                   .bounds = {8, kClientHeight - 28, 200, 17},
                                                   .state = CheckState::Checked});
    butClose_ = &f.add<Button>(
        L"REP_ButClose", f,
        Button::Params{.caption = L"Close",
                       .bounds = {kClientWidth - 83, kClientHeight - 30, 75, 23}});
    // ControlDetectChanges; Escape and the close box hide like "Close".
    oldValues_->onClick = [this] { UI_Update(); };
    butClose_->onClick = [this] { FormHide(); };
    f.setCancelButton(butClose_);
    f.onClose = [this] { FormHide(); };
    f.onMessage = [this](UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
        if (message == WM_SIZE) {
            Layout();
            return false;
        }
        if (message == WM_GETMINMAXINFO) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = {form_.scale(kMinWindowWidth), form_.scale(kMinWindowHeight)};
            result = 0;
            return true;
        }
        return false;
    };
    FormCreate();
    return true;
}

void TREP_Form::Impl::buildPage(PageView& v, const wchar_t* tabName, const wchar_t* caption,
                                const wchar_t* list, const wchar_t* split,
                                const wchar_t* failures) {
    Form& f = form_;
    v.tab = &f.add<TabPage>(tabName, *selector_, TabPage::Params{.caption = caption});
    std::vector<ListView::Column> columns;
    for (const std::wstring& c : DesignColumnCaptions(v.kind))
        columns.push_back({c, kDesignColumnWidth});
    v.list = &f.add<ListView>(
        list, *v.tab,
        ListView::Params{.bounds = {0, 0, 100, 100}, .columns = columns, .virtualRows = true});
    v.split = &f.add<Splitter>(
        split, *v.tab,
        Splitter::Params{
            .bounds = {0, 100, 100, kSplitterHeight}, .above = v.list, .minAbove = kMinListHeight});
    v.failures = &f.add<RichEdit>(
        failures, *v.tab, RichEdit::Params{.bounds = {0, 108, 100, 1}, .textColor = kFailureRed});
    v.split->onMoved = [this, &v] { LayoutPage(v, true); };
    v.cells = [this, kind = v.kind](size_t row, int column) {
        return std::wstring(report_.page(kind).cell(row, column));
    };
    v.list->setVirtualRows(0, v.cells);
}

// Each list as high as its page minus the splitter and one pixel: the
// failure areas start collapsed below their splitters.
void TREP_Form::Impl::FormCreate() {
    folders_.failureHeight = files_.failureHeight = kMinFailureHeight;
    Layout();
}

void TREP_Form::Impl::Layout() {
    if (!selector_ || !form_.hwnd()) return;
    RECT client{};
    GetClientRect(form_.hwnd(), &client);
    const int width = ToDesign(client.right, form_.dpi());
    const int height = ToDesign(client.bottom, form_.dpi());
    selector_->setBounds({kMargin, kMargin, std::max(0, width - 2 * kMargin),
                          std::max(0, height - kMargin - kBottomRow)});
    selector_->layoutPages();
    LayoutPage(folders_, false);
    LayoutPage(files_, false);
    oldValues_->setBounds({8, height - 28, 200, 17});
    butClose_->setBounds({width - 83, height - 30, 75, 23});
}

// The list follows the window; the failure area keeps the height the
// splitter gave it. After a drag (keepList) the list keeps its new height.
void TREP_Form::Impl::LayoutPage(PageView& v, bool keepList) {
    RECT area{};
    GetClientRect(v.tab->hwnd(), &area);
    const int width = ToDesign(area.right, form_.dpi());
    const int height = ToDesign(area.bottom, form_.dpi());
    const int room = std::max(0, height - kSplitterHeight);  // list and failure area
    int listHeight = keepList ? v.list->bounds().height : room - v.failureHeight;
    listHeight = std::clamp(listHeight, std::min(kMinListHeight, room),
                            std::max(std::min(kMinListHeight, room), room - kMinFailureHeight));
    v.failureHeight = std::max(0, room - listHeight);
    v.list->setBounds({0, 0, width, listHeight});
    v.split->setBounds({0, listHeight, width, kSplitterHeight});
    v.failures->setBounds({0, listHeight + kSplitterHeight, width, v.failureHeight});
    // A moved splitter may bring along old pixels instead of its colour.
    InvalidateRect(v.split->hwnd(), nullptr, TRUE);
}

void TREP_Form::Impl::UI_Update() {
    const int oldWidth = OldValueColumnWidth(oldValues_->checked());
    for (PageView* v : {&folders_, &files_})
        for (int column = 0; column < ColumnCount(v->kind); ++column)
            if (IsOldValueColumn(v->kind, column)) v->list->setColumnWidth(column, oldWidth);
    if (FolderPageVisible(env_)) {
        folders_.tab->setTabVisible(true);
        selector_->setActivePage(*folders_.tab);
    } else {
        selector_->setActivePage(*files_.tab);
        folders_.tab->setTabVisible(false);
    }
}

void TREP_Form::Impl::FormShow() {
    TranslateForms({&form_}, ctx_.catalogue);
    UI_Update();
    RECT r = form_.windowRect();
    WindowRect place{r.left, r.top, r.right - r.left, r.bottom - r.top};
    place = PlaceWindow(settings_.F_PosREP, place, GetSystemMetrics(SM_CXVIRTUALSCREEN),
                        GetSystemMetrics(SM_CYVIRTUALSCREEN), true);
    SetWindowPos(form_.hwnd(), nullptr, place.left, place.top, place.width, place.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    Sync(folders_, true);
    Sync(files_, true);
    form_.show();
    shown_ = true;
}

void TREP_Form::Impl::FormHide() {
    if (!form_.hwnd()) return;
    if (shown_) {
        RECT r = form_.windowRect();
        settings_.F_PosREP = PosToString(r.top, r.left, r.right - r.left, r.bottom - r.top);
    }
    form_.hide();
    shown_ = false;
}

void TREP_Form::Impl::ResetViews() {
    for (PageView* v : {&folders_, &files_}) {
        v->list->setVirtualRows(0, v->cells);
        v->failures->clear();
        v->rowsShown = v->failuresShown = 0;
        v->split->setColor(CLR_DEFAULT);
    }
    lastRowRefresh_ = refreshCost_ = 0;
}

// Rows are counted into a list only while someone can see it (and then at
// most every kRowRefreshSeconds): telling a list of every one of 100,000 rows
// would cost more than the run. Failure lines go in at once.
bool TREP_Form::Impl::RowsDue() {
    if (!shown_) return false;
    const LONGLONG now = Ticks();
    const double interval = std::max(kRowRefreshSeconds * static_cast<double>(ticksPerSecond_),
                                     kRefreshShare * static_cast<double>(refreshCost_));
    if (lastRowRefresh_ != 0 && static_cast<double>(now - lastRowRefresh_) < interval)
        return false;
    lastRowRefresh_ = now;
    return true;
}

void TREP_Form::Impl::Sync(PageView& v, bool rows) {
    const ReportPage& page = report_.page(v.kind);
    if (rows && v.rowsShown != page.rowCount()) {
        const LONGLONG start = Ticks();
        v.rowsShown = page.rowCount();
        // Rows are only ever added at the end: the list need not repaint
        // the rows it shows, only its scroll bar (setVirtualRows would
        // repaint everything, a cost per refresh that grows with the run).
        SendMessageW(v.list->hwnd(), LVM_SETITEMCOUNT,
                     static_cast<WPARAM>(std::min<size_t>(v.rowsShown, INT_MAX)),
                     LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
        // Painted now rather than between later items, so that the cost
        // measured is the whole cost of the refresh.
        if (shown_) UpdateWindow(v.list->hwnd());
        refreshCost_ = Ticks() - start;
    }
    while (v.failuresShown < page.failureCount())
        v.failures->appendLine(FailureAreaLine(page.failure(v.failuresShown++)));
    const COLORREF colour = page.failureCount() > 0 ? kFailureRed : CLR_DEFAULT;
    if (v.split->color() != colour) v.split->setColor(colour);
}

// ---- TREP_Form ---------------------------------------------------------------

TREP_Form::TREP_Form(ReportFormContext context)
    : impl_(std::make_unique<Impl>(std::move(context))) {}
TREP_Form::~TREP_Form() {
    if (impl_) impl_->form_.destroy();
}

bool TREP_Form::Create() { return impl_->Create(); }
void TREP_Form::Show() { impl_->FormShow(); }
void TREP_Form::Hide() { impl_->FormHide(); }
bool TREP_Form::Visible() const { return impl_->shown_; }

void TREP_Form::Log_Messages(int P_State) {
    impl_->listener_.Log_Messages(P_State);
    if (P_State == 2) {
        impl_->Sync(impl_->folders_, true);
        impl_->Sync(impl_->files_, true);
    }
}

const DetailedReport& TREP_Form::Report() const { return impl_->report_; }

std::vector<std::wstring> TREP_Form::ColumnCaptions(ItemKind kind) const {
    const ListView& list = *impl_->view(kind).list;
    std::vector<std::wstring> captions;
    for (int i = 0; i < list.columnCount(); ++i) captions.push_back(list.columnCaption(i));
    return captions;
}

HWND TREP_Form::Handle() const { return impl_->form_.hwnd(); }
Form& TREP_Form::form() { return impl_->form_; }

}  // namespace korv::ui
