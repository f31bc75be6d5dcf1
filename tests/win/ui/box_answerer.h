// Answers the next message box of this thread by pressing one of its real
// buttons, from a thread timer that fires inside the box's modal loop.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace korv::ui::test {

class BoxAnswerer {
public:
    // `button`: IDYES, IDCANCEL, IDOK, ...
    explicit BoxAnswerer(int button);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    // Boxes answered so far, and the control ids of the buttons each offered.
    int answered() const { return answered_; }
    const std::vector<int>& buttonsSeen() const { return buttons_; }
    // The id of the button that had the default style in the last box.
    int defaultButton() const { return default_; }

private:
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD);
    void poll();
    int button_;
    UINT_PTR timer_ = 0;
    int answered_ = 0;
    std::vector<int> buttons_;
    int default_ = 0;
};

}  // namespace korv::ui::test
