// korv_filter_demo: korvapp's main window on a selection with one of its
// filter dialogs open, for the screenshots of tools/run-demo.sh (not
// shipped). The filter shown has every test switched on and a few exception
// entries, so that every control of the dialog is in use.
//
// Usage: korv_filter_demo file|folder attributes|names <hand-over string>
// The dialog stays open until it is closed; nothing is saved.
#include <windows.h>

#include <string>

#include "app/composition.h"
#include "core/data.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/main_form.h"

namespace {

template <typename F>
void fillDemoFilter(F& f, std::vector<std::wstring> entries) {
    f.F_DT = true;
    f.F_DTList = 53;  // "Modified between": both bounds in use
    f.F_Attribute = true;
    f.F_Hidden = korv::cbUnchecked;
    f.F_ReadOnly = korv::cbChecked;
    f.F_Name = true;
    f.F_NameInclude = false;
    f.F_NameList = std::move(entries);
}

std::wstring g_tab;
korv::ui::Form* g_dialog = nullptr;

// Runs inside the dialog's loop once it is shown.
void CALLBACK chooseTab(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (!g_dialog || g_tab != L"names") return;
    const std::wstring prefix = g_dialog->name().substr(0, 4);  // FIF_ or FOF_
    auto& tabs = g_dialog->get<korv::ui::TabControl>(prefix + L"Interface");
    tabs.choose(g_dialog->get<korv::ui::TabPage>(prefix + L"TSNames"));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    const bool fileSide = std::wstring(argv[1]) == L"file";
    g_tab = argv[2];

    korv::app::Korvapp app(L"korv_filter_demo.exe");
    app.CreateData();
    korv::ui::MainFormContext context = app.MainFormContext(korv::ui::StartMode::CommandLine,
                                                            argv[3]);
    context.terminate = [] {};
    korv::ui::TMN_Form window(std::move(context));
    if (!window.Create()) return 1;
    window.Show();

    korv::TData& data = app.data();
    data.F_Env.F_IntNTFS = true;
    fillDemoFilter(data.F_FI.F_Filter,
                   {L"*.tmp", L"C:\\Photos\\2015\\*.jpg", L"C:\\Users\\Public\\Documents\\*.*"});
    data.F_FI.F_Filter.F_Size = true;
    data.F_FI.F_Filter.F_SizeMin = 10;
    data.F_FI.F_Filter.F_SizeMax = 500;
    data.F_FI.F_Filter.F_UnitList = 81;
    data.F_FI.F_Filter.F_NameGroup = true;
    fillDemoFilter(data.F_FO.F_Filter, {L"*\\Temp", L"C:\\Windows", L"D:\\Backup*"});

    g_dialog = fileSide ? &window.fileFilterForm() : &window.folderFilterForm();
    SetTimer(nullptr, 0, 200, chooseTab);
    fileSide ? window.ShowFileFilter() : window.ShowFolderFilter();
    // Closed: leave without writing the configuration.
    return 0;
}
