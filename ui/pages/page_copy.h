// The copy buttons of the File and Folder Properties pages: paste the six
// attribute states, or the date and time setup, of the other page into
// this one. The direction follows the button's page.
#pragma once

#include <functional>

#include "ui/pages/properties_page.h"

namespace korv::ui {

class Component;
class Form;

class PageCopy {
public:
    // `changed` runs after a paste: the options are marked as changed and
    // the window's state is updated.
    PageCopy(Form& form, FilePropertiesPage& fi, FolderPropertiesPage& fo,
             std::function<void()> changed);

    void CopyAttributes(const Component& button);
    void CopyDateTime(const Component& button);

private:
    struct Direction {
        Page& from;
        Page& to;
        const wchar_t* fromPrefix;
        const wchar_t* toPrefix;
    };
    Direction direction(const Component& button) const;

    Form& form_;
    FilePropertiesPage& fi_;
    FolderPropertiesPage& fo_;
    std::function<void()> changed_;
};

}  // namespace korv::ui
