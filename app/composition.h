// The composition root: the only place that names the Windows implementations.
// It builds the platform services, the language, the one TData and the photo
// services in start-up order and hands them to the windows, which see only
// the interfaces.
#pragma once

#include <memory>
#include <string>

#include "core/data.h"
#include "engine/photo_store.h"
#include "lang/language.h"
#include "sys/platform.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_platform.h"
#include "ui/main_form.h"
#include "ui/report_form.h"

namespace korv::app {

class Korvapp {
public:
    // Fixes the start time, then reads messages.ini beside `programPath`
    // (option lists, keyed messages). TData is made by CreateData, after the
    // start mode is known, as the start-up order asks.
    explicit Korvapp(const std::wstring& programPath);
    ~Korvapp();
    Korvapp(const Korvapp&) = delete;
    Korvapp& operator=(const Korvapp&) = delete;

    void CreateData();

    Platform& platform() { return platform_; }
    const TLanguage& language() const { return language_; }
    const TMessages& messages() const { return language_.messages; }
    TData& data() { return *data_; }
    PhotoDateSource& photoSource() { return *photoSource_; }

    // The main window's context: everything above, and a run factory.
    ui::MainFormContext MainFormContext(ui::StartMode mode, const std::wstring& commandLine);

    // The detailed report window, made after the main window (and after the
    // filter dialogs): the runs' second listener, shown by "Details" and
    // for simulations, and the source of "Export" with the main window's log.
    bool CreateReportWindow(ui::TMN_Form& mainWindow);
    ui::TREP_Form* reportWindow() { return report_.get(); }

private:
    Win32Platform win32_;
    Platform platform_;
    Win32DateFormat dateFormat_;
    TLanguage language_;
    std::unique_ptr<PhotoStore> photos_;
    PhotoDateSource* photoSource_ = nullptr;
    std::unique_ptr<TData> data_;
    ui::TMN_Form* mainWindow_ = nullptr;
    std::wstring undoRoot_;  // the undo journals' folder
    std::unique_ptr<ui::TREP_Form> report_;
};

}  // namespace korv::app
