// The message loop of the program and the pump used during a run. Both give
// each form its key preview (Esc presses its cancel button) and the dialog
// keyboard navigation (Tab, arrows) before dispatching.
#pragma once

#include <windows.h>

namespace korv::ui {

// Key preview and dialog navigation; true when the message was consumed.
bool PreTranslateMessage(MSG& msg);

// Runs until WM_QUIT; returns its exit code.
int RunMessageLoop();

// Dispatches every pending message and returns. A WM_QUIT met here is posted
// again, so that the outer loop still ends once the run has unwound.
void ProcessMessages();

}  // namespace korv::ui
