#pragma once

#include <windows.h>

namespace korv::app {

// The start-up sequence: catalogue, start mode, windows, message loop.
int run(HINSTANCE instance);

}  // namespace korv::app
