// The Win32 facts korvapp looks at before it creates a window: its command
// line, whether the extension is waiting for it, where it lives, and the
// file-system redirection of a 32-bit view on 64-bit Windows.
#pragma once

#include <string>
#include <vector>

namespace korv::app {

// The arguments after the program name, split by the system's own rules.
std::vector<std::wstring> CommandLineArguments();

// True when the extension's event for this process ("KVDATA_Event_<our
// process id>", core/handover_event.h) exists, i.e. the extension started us
// and waits. Opens with EVENT_MODIFY_STATE (the right SetEvent needs later)
// and closes again at once: this is only a test.
bool LaunchEventExists();

// Switches off file-system redirection for the calling thread on 64-bit
// Windows (when HKLM\SOFTWARE\Wow6432Node exists). The functions are looked
// up at run time; every failure is ignored, and redirection is never
// switched back on. Returns true when the switch was made.
bool DisableWow64Redirection();

// The full file name of the running program, never cut at MAX_PATH.
std::wstring ProgramPath();

}  // namespace korv::app
