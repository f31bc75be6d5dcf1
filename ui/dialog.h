// A form shown modally over an owner: the owner is disabled and messages
// are pumped until endModal(code); accept() runs onAccept first, which may
// refuse (a check failed) and keep the dialog open.
//
//     Dialog dialog(L"FIF_Form", Form::Params{...});
//     dialog.create();  // then add its controls
//     dialog.onAccept = [&] { return checksPass(); };
//     ok.onClick = [&] { dialog.accept(); };
//     if (dialog.showModal(owner) == IDOK) ...
#pragma once

#include <functional>

#include "ui/form.h"

namespace korv::ui {

class Dialog : public Form {
public:
    Dialog(std::wstring name, Params params);

    // Creates the window if needed, disables `owner`, shows the dialog and
    // returns the code given to endModal (IDCANCEL for the close box or
    // Esc). A WM_QUIT met meanwhile ends the dialog with IDCANCEL and is
    // posted again for the outer loop.
    int showModal(Form& owner);
    void endModal(int code);
    bool isModal() const { return modal_; }

    // OK: ends with IDOK unless onAccept says no; true when it ended.
    bool accept();
    std::function<bool()> onAccept;

private:
    bool modal_ = false;
    int result_ = IDCANCEL;
};

}  // namespace korv::ui
