// The words of an undo's results, as the run log and the detailed report
// show them.
#pragma once

#include <string>
#include <vector>

#include "engine/undo/undo_run.h"
#include "lang/messages.h"
#include "sys/file_system.h"

namespace korv {

// Why the item was not (wholly) restored; empty when it was, or when it
// already was as before. `fs` gives the system's text of an error code.
std::wstring UndoReasonText(const TMessages& m, FileSystem& fs, const UndoItemResult& r);

// True when the item counts as restored (or already as before).
bool UndoItemDone(const UndoItemResult& r);

struct UndoLine {
    std::wstring text;
    bool bold = false;
};

// The summary block after the item lines: headline, the counts, and, when
// the undo is not complete, that the journal is kept for another try.
std::vector<UndoLine> UndoSummaryLines(const TMessages& m, const UndoReport& report, bool simulate);

}  // namespace korv
