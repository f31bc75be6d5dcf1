/*
 * Builds the Reporting page's controls and serves as the view the processing log writes to:
 * clearLog, appendLine, setProgress and scrollToEnd go to the rich edit and the two progress
 * labels, and pump runs the message loop. Only the detailed-logging box is bound to the settings,
 * through settings_. The Details, Export and Undo buttons call whichever Actions functions were
 * supplied. updateState enables them from whether a run is going on and whether the log holds
 * lines.
 */
#include "ui/pages/reporting_page.h"

#include <richedit.h>
#include <shlwapi.h>

#include <algorithm>

#include "core/data.h"
#include "lang/messages.h"
#include "sys/date_format.h"
#include "ui/controls.h"
#include "ui/message_pump.h"

namespace korv::ui {

namespace {
// The text shortened to `label`'s width, leading path parts giving way to
// an ellipsis.
std::wstring fitToLabel(const Component& label, const std::wstring& text) {
    // Returned as it is when there is nothing to shorten or the label has no window to measure
    // yet.
    if (text.empty() || !label.hwnd()) return text;
    RECT r{};
    GetClientRect(label.hwnd(), &r);
    std::wstring buffer = text;
    // PathCompactPathW rewrites the buffer in place and expects room for MAX_PATH characters, so
    // even short text gets at least that much plus a terminator.
    buffer.resize(std::max<size_t>(text.size(), MAX_PATH) + 1, L'\0');
    HDC dc = GetDC(label.hwnd());
    // Measured in the form's font; the old font is put back before the device context is released.
    HGDIOBJ old = SelectObject(dc, label.form().font());
    PathCompactPathW(dc, buffer.data(), static_cast<UINT>(r.right - r.left));
    SelectObject(dc, old);
    ReleaseDC(label.hwnd(), dc);
    // Cut at the terminator the call wrote, which drops the padding.
    buffer.resize(wcslen(buffer.c_str()));
    return buffer;
}
}  // namespace

ReportingPage::ReportingPage(PageContext context, TabPage& host, DateFormat& dateFormat,
                             Actions actions)
    : ctx_(std::move(context)),
      host_(host),
      dateFormat_(dateFormat),
      actions_(std::move(actions)),
      settings_(ctx_.data.F_Settings) {}

void ReportingPage::build() {
    Form& f = ctx_.form;
    f.add<Label>(L"RS_Description", host_,
                 Label::Params{.caption = L"Processing Summary Report", .bounds = {8, 8, 370, 13}});
    log_ = &f.add<RichEdit>(L"RS_Log", host_, RichEdit::Params{.bounds = {8, 26, 376, 252}});
    progress_ = &f.add<Label>(
        L"RS_Progress", host_,
        Label::Params{.caption = {}, .bounds = {8, 284, 376, 13}, .visible = false});
    current_ = &f.add<Label>(
        L"RS_Current", host_,
        Label::Params{.caption = {}, .bounds = {8, 300, 376, 13}, .visible = false});
    otherDetail_ = &f.add<CheckBox>(
        L"RS_OtherDetail", host_,
        CheckBox::Params{.caption = L"Detailed logging", .bounds = {8, 348, 200, 17}});
    butDetails_ = &f.add<Button>(
        L"RS_ButDetails", host_,
        Button::Params{.caption = L"Details", .bounds = {228, 345, 75, 23}});
    butExport_ = &f.add<Button>(L"RS_ButExport", host_,
                                Button::Params{.caption = L"Export", .bounds = {309, 345, 75, 23}});
    butUndo_ = &f.add<Button>(
        L"RS_ButUndo", host_,
        Button::Params{.caption = L"Undo last run", .bounds = {8, 316, 120, 23}});
    butUndo_->onClick = [this] {
        if (actions_.undoLastRun) actions_.undoLastRun();
    };
    // Undo has nothing to call when no action was given, so its button starts disabled.
    butUndo_->setEnabled(actions_.undoLastRun != nullptr);
    // Only this box reports a change; the buttons act at once.
    otherDetail_->onClick = [this] { ctx_.changed(otherDetail_); };
    butDetails_->onClick = [this] {
        if (actions_.showReport) actions_.showReport();
    };
    butExport_->onClick = [this] {
        if (actions_.exportReport) actions_.exportReport();
    };
    // Nothing to show before the first run.
    butDetails_->setEnabled(false);
    butExport_->setEnabled(false);
}

void ReportingPage::load() {
    // Both progress labels start empty on each load; updateState shows them only while a run is
    // going on.
    progress_->setCaption(L"");
    current_->setCaption(L"");
    otherDetail_->setChecked(settings_.F_OtherDetail);
    otherDetail_->setHint(ctx_.messages.MSG_GLDetailedHint);
}

// The sender is ignored: the single bound field is always written.
void ReportingPage::store(const Component*) { settings_.F_OtherDetail = otherDetail_->checked(); }

void ReportingPage::updateState(bool enabled) {
    progress_->setVisible(!enabled);
    current_->setVisible(!enabled);
    // The log counts as holding a run as soon as it has any line.
    const bool logged = log_->lineCount() > 0;
    // Each needs its window and a run to show. Export reads the finished
    // run; Details may be opened during the run.
    butExport_->setEnabled(enabled && logged && actions_.exportReport != nullptr);
    butDetails_->setEnabled(logged && actions_.showReport != nullptr);
    butUndo_->setEnabled(enabled && actions_.undoLastRun != nullptr);
    // Unlike Undo and Export, the detailed-logging box stays enabled whether or not a run is going
    // on.
    otherDetail_->setEnabled(true);
}

void ReportingPage::clearLog() { log_->clear(); }

void ReportingPage::appendLine(const LogLine& line) { log_->appendLine(line.text, line.bold); }

void ReportingPage::setProgress(const std::wstring& progress, const std::wstring& current) {
    // Each text is shortened to its own label's current width before it is shown.
    progress_->setCaption(fitToLabel(*progress_, progress));
    current_->setCaption(fitToLabel(*current_, current));
}

void ReportingPage::scrollToEnd() {
    log_->scrollToEnd();
    // Long failure lines scrolled the log sideways while they were added;
    // the end shows from the lines' beginnings.
    POINT at{};
    SendMessageW(log_->hwnd(), EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&at));
    at.x = 0;
    // Only the horizontal position is reset; the vertical one that scrollToEnd reached is written
    // back unchanged.
    SendMessageW(log_->hwnd(), EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&at));
}

void ReportingPage::pump() { ProcessMessages(); }

std::wstring ReportingPage::dateTimeText(const SystemTime& local) {
    // Short date and long time from the DateFormat, joined by one space.
    return dateFormat_.shortDate(local) + L" " + dateFormat_.longTime(local);
}

}  // namespace korv::ui
