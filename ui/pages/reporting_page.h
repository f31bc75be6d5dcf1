// The Reporting page: the run log, the progress of a run, the detailed-
// logging switch, the Details and Export buttons and "Undo last run". It is the view of the
// processing log (report/processing_log.h).
#pragma once

#include <functional>

#include "report/processing_log.h"
#include "ui/pages/page.h"

namespace korv {
class DateFormat;
struct TSettings;
}  // namespace korv

namespace korv::ui {

class Button;
class CheckBox;
class Label;
class RichEdit;

class ReportingPage final : public Page, public LogView {
public:
    struct Actions {
        // The detailed report window and the export; Details and Export stay
        // disabled while there is none or nothing to show.
        std::function<void()> showReport;
        std::function<void()> exportReport;
        // "Undo last run": enabled whenever no run is going on.
        std::function<void()> undoLastRun;
    };
    ReportingPage(PageContext context, TabPage& host, DateFormat& dateFormat, Actions actions);

    void build() override;
    void load() override;
    void store(const Component* sender) override;
    void updateState(bool enabled) override;

    // LogView
    void clearLog() override;
    void appendLine(const LogLine& line) override;
    void setProgress(const std::wstring& progress, const std::wstring& current) override;
    void scrollToEnd() override;
    void pump() override;
    std::wstring dateTimeText(const SystemTime& local) override;

    RichEdit& log() { return *log_; }
    CheckBox& detailedLogging() { return *otherDetail_; }

private:
    PageContext ctx_;
    TabPage& host_;
    DateFormat& dateFormat_;
    Actions actions_;
    TSettings& settings_;
    RichEdit* log_ = nullptr;
    Label *progress_ = nullptr, *current_ = nullptr;
    CheckBox* otherDetail_ = nullptr;
    Button *butDetails_ = nullptr, *butExport_ = nullptr, *butUndo_ = nullptr;
};

}  // namespace korv::ui
