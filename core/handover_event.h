// The name of the event by which one started korvapp tells the extension
// that its main window exists. Each korvapp process has its own: the
// extension starts korvapp suspended, creates the event for that process id,
// and only then lets it run, so a command never meets another command's
// korvapp.
#pragma once

#include <string>

namespace korv {

inline std::wstring HandOverEventName(unsigned long processId) {
    return L"KVDATA_Event_" + std::to_wstring(processId);
}

}  // namespace korv
