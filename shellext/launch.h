// Starting korvapp for one command and handing it the selection:
//  1. start korvapp.exe by its full path, quoted, with no arguments and
//     suspended;
//  2. create the auto-reset event "KVDATA_Event_<its process id>";
//  3. let it run and wait until it signals the event, ends, or the bound
//     passes;
//  4. send the hand-over string in WM_COPYDATA to the "TMN_Form" window of
//     that very process; SendMessageW returns once korvapp has taken it in.
#pragma once

#include <windows.h>

#include <string>

namespace korv::ext {

// How long the shell's thread waits for korvapp's window at most.
inline constexpr DWORD kHandOverWaitMs = 30000;

enum class LaunchResult {
    Delivered,           // korvapp answered the WM_COPYDATA
    NotStarted,          // CreateProcessW (or the event) failed
    EndedWithoutSignal,  // korvapp ended before its window existed
    NoSignalInTime,      // the bound passed; korvapp is left to itself
    NoWindow,            // signalled, but it has no "TMN_Form" window
};

struct LaunchOutcome {
    LaunchResult result = LaunchResult::NotStarted;
    DWORD processId = 0;
    LRESULT reply = 0;  // korvapp's answer to WM_COPYDATA
    DWORD error = 0;    // the system's error for NotStarted
};

LaunchOutcome LaunchAndHandOver(const std::wstring& program, const std::wstring& handOver,
                                DWORD waitMs = kHandOverWaitMs);

// True for the outcomes after which the user must be told that korvapp
// could not be run. (Without a window, korvapp tells the user itself.)
bool LaunchFailed(const LaunchOutcome& outcome);

}  // namespace korv::ext
