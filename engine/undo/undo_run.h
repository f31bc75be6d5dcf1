// Undo of a run from its journal. The journal is walked backwards, so a
// folder comes after everything inside it: its stamps are put back after
// the renames and replacements inside it have moved its modified time.
// Per item: photo bytes, stamps, name, then compression and attributes.
// An item is restored only while it still is what the run left (or what it
// found, for an undo that was interrupted); anything else is refused with
// its reason.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/undo/journal_record.h"
#include "sys/file_system.h"

namespace korv {

enum class UndoOutcome : uint8_t {
    Restored,
    AlreadyAsBefore,  // nothing to do: an undo run again finds this
    MovedOrDeleted,   // nothing at the path any more
    Replaced,         // another file (another file ID) is at the path
    ChangedSince,     // `changed` names what differs
    Failed,           // a write was refused: `step` and `error`
};

enum class UndoFact : uint8_t { None, Name, Attributes, Created, Modified, Size, PhotoBytes };

enum class UndoStep : uint8_t { None, PhotoBytes, TimeStamps, NameCase, Compression, Attributes };

struct UndoItemResult {
    uint64_t sequence = 0;
    std::wstring path;  // where the item was found (or looked for)
    UndoOutcome outcome = UndoOutcome::Restored;
    UndoFact changed = UndoFact::None;
    UndoStep step = UndoStep::None;
    ErrorCode error = err::kSuccess;
    // The run changed the photo without keeping its original (the copies'
    // cap was reached): everything else was restored.
    bool photoNotRestored = false;
};

struct UndoReport {
    std::vector<UndoItemResult> items;  // in the order of the walk
    // Folders outside the run whose modified time the run's renames and
    // rewrites moved: put back, or left because they changed since.
    size_t foldersPutBack = 0, foldersLeft = 0;
    // Every item restored or already as before.
    bool complete() const;
};

// Called after each item of the walk: how many items are dealt with, of
// how many, and the path of the one just dealt with. The window shows it
// and pumps its messages there; the walk itself knows nothing of windows.
using UndoProgress = std::function<void(size_t done, size_t total, const std::wstring& path)>;

// Undoes the run of `records` (one journal, read whole); photo copies are
// looked up in `journalFolder`. `simulate` decides every item as the undo
// would and writes nothing ("Restored" then means "would be restored").
UndoReport UndoRecords(FileSystem& fs, const std::vector<JournalRecord>& records,
                       const std::wstring& journalFolder, bool simulate = false,
                       const UndoProgress& progress = {});

// Undoes the newest journal in `journalFolder` not yet undone and, when the
// undo is complete (and not simulated), marks that journal undone.
// kFileNotFound when there is no run to undo.
ErrorCode UndoLastRun(FileSystem& fs, const std::wstring& journalFolder, UndoReport& report,
                      bool simulate = false);

// What the confirmation names: when the run started (UTC) and how many
// items it journaled.
struct JournaledRun {
    FileTime started;
    uint64_t items = 0;
};
JournaledRun DescribeRun(const std::vector<JournalRecord>& records);

}  // namespace korv
