// "Undo last run", from the Reporting page or the /undo start mode: finds
// the newest journal not yet undone, asks before it changes anything (not
// in simulation mode), undoes it and writes the outcome to the run log and
// the detailed report.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "core/data.h"
#include "engine/undo/run_journal.h"
#include "engine/undo/undo_run.h"
#include "lang/messages.h"
#include "sys/date_format.h"
#include "sys/platform.h"

namespace korv::ui {
class RichEdit;
class TREP_Form;
}  // namespace korv::ui

namespace korv::app {

// %LOCALAPPDATA%\Korvane\Undo; the environment variable KORV_UNDO_ROOT
// moves it (tests). Empty when neither is known.
std::wstring UndoJournalRoot();

// The bytes of photo copies a run may keep, from the setting in MB.
uint64_t UndoCopyCap(int32_t megabytes);

// For the crash test only: with KORV_TEST_KILL_AT_ITEM=<n> in the
// environment, the process ends abruptly after the writes of the n-th item,
// before its DONE record (that item is then in doubt). Otherwise `journal`
// itself.
RunJournal* WithTestKill(RunJournal* journal, std::unique_ptr<RunJournal>& holder);

struct UndoCommandContext {
    Platform& platform;
    DateFormat& format;
    const TMessages& messages;
    TData& data;
    std::wstring root;
    HWND owner = nullptr;
    ui::RichEdit* log = nullptr;
    ui::TREP_Form* report = nullptr;  // optional
    // The window around the undo, both optional: `started` once the undo
    // really begins (after the question), `progress` after every item.
    std::function<void()> started{};
    UndoProgress progress{};
};

void RunUndoCommand(const UndoCommandContext& c);

}  // namespace korv::app
