// The intake: turns a received hand-over string into the run environment and
// the initial values of the folder and file options. The window that receives
// the string calls it once and then fills its pages from the records.
#pragma once

#include <string>

#include "core/env.h"
#include "core/handover.h"
#include "core/options.h"

namespace korv {

// The catalogue's texts of MSG_FISelectionHint and MSG_FOSelectionHint. "%d"
// stands for the count; "%%" is a literal "%"; nothing else is interpreted.
struct SelectionHints {
    std::wstring files = L"%d files are selected";
    std::wstring folders = L"%d folders are selected";
};

struct IntakeResult {
    HandoverError error = HandoverError::None;
    bool ok() const { return error == HandoverError::None; }
    // The last path of the selection was a drive root.
    bool lastWasDriveRoot = false;
};

// Takes the selection of `handover` into `env` (which must be fresh, as
// right after its creation) and derives initial values of `fi` and `fo`. An
// invalid string, or a second call on the same environment, changes nothing
// and says why in the result.
IntakeResult TakeSelection(const std::wstring& handover, TEnv& env, TFI& fi, TFO& fo,
                           const SnapshotServices& services,
                           const SelectionHints& hints = SelectionHints{});

// `format` with its first "%d" replaced by `count` and "%%" by "%".
std::wstring FormatCount(const std::wstring& format, int count);

}  // namespace korv
