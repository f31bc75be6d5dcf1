// TREP_Form: the modeless "Detailed Reporting" window. It owns the detailed
// report of the last run (report/detailed_report.h), feeds it as the
// engine's second listener, and shows it on two pages: folders and files,
// each a virtual list of the successful items over a red failure area.
// Created once at start-up and only hidden, never destroyed, until exit.
//
//     korv::ui::TREP_Form report({data, catalogue, messages});
//     report.Create();
//     TProcess process(..., {&mainWindow, &report}, ...);
//     report.Show();            // FormShow: translate, UI_Update, place
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/process.h"
#include "report/detailed_report.h"
#include "report/report_columns.h"

namespace korv {
class TData;
class Catalogue;
struct TMessages;
}  // namespace korv

namespace korv::ui {

class Form;

struct ReportFormContext {
    TData& data;  // the run environment and the settings (F_PosREP, F_OtherDetail)
    // The messages.ini catalogue; null when the file does not exist.
    const Catalogue* catalogue = nullptr;
    // The resolved messages, for the failure reasons.
    const TMessages& messages;
};

class TREP_Form final : public RunListener {
public:
    static constexpr const wchar_t* kClassName = L"TREP_Form";

    explicit TREP_Form(ReportFormContext context);
    ~TREP_Form() override;
    TREP_Form(const TREP_Form&) = delete;
    TREP_Form& operator=(const TREP_Form&) = delete;

    // Creates the window hidden, with the failure areas collapsed.
    bool Create();
    // FormShow (translation, UI_Update, saved place and size), then visible
    // and in front.
    void Show();
    // FormHide: stores the place and size in F_PosREP. Rows stay.
    void Hide();
    bool Visible() const;

    // The engine's second listener: rows and failure lines into the model,
    // and the lists and failure areas brought up to date.
    void Log_Messages(int P_State) override;

    const DetailedReport& Report() const;
    // The column captions of a list as it shows them (translated or not),
    // for the export's headers.
    std::vector<std::wstring> ColumnCaptions(ItemKind kind) const;

    HWND Handle() const;
    Form& form();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korv::ui
