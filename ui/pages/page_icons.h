// The small pictures of the properties pages, drawn at the page's DPI: the
// basic/advanced toggle, the two copy buttons and the filter indicator.
#pragma once

#include <windows.h>

namespace korv::ui {

class PageIcons {
public:
    explicit PageIcons(int dpi);
    ~PageIcons();
    PageIcons(const PageIcons&) = delete;
    PageIcons& operator=(const PageIcons&) = delete;

    HICON toggle() const { return toggle_; }
    HICON copyAttributes() const { return copyAttributes_; }
    HICON copyDateTime() const { return copyDateTime_; }
    HICON filter() const { return filter_; }

private:
    HICON toggle_, copyAttributes_, copyDateTime_, filter_;
};

}  // namespace korv::ui
