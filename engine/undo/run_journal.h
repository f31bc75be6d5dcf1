// What a run tells the undo journal. The engine calls it on every real run
// (never in simulation mode); the composition root hands the real one in,
// tests one over the in-memory volume.
#pragma once

#include <cstdint>
#include <string>

#include "engine/item_writer.h"
#include "sys/file_system.h"
#include "sys/types.h"

namespace korv {

// The parts of an item that a run's plan changes.
namespace undo_part {
inline constexpr uint32_t kCompression = 0x1;
inline constexpr uint32_t kTimes = 0x2;
inline constexpr uint32_t kPhoto = 0x4;
inline constexpr uint32_t kName = 0x8;
inline constexpr uint32_t kAttributes = 0x10;
}  // namespace undo_part

class RunJournal {
public:
    virtual ~RunJournal() = default;
    // Opens the run's journal before the first item. On failure nothing may
    // be written: a change that cannot be undone is not made.
    virtual ErrorCode Begin() = 0;
    // Records the item at `path` as it is on disk now, before any write;
    // `found` is its entry as a folder search has just read it, if any, and
    // `opened` the handle its writes have opened, if any.
    // On failure the item must be left untouched.
    virtual ErrorCode Intent(const std::wstring& path, uint32_t parts,
                             const FindData* found = nullptr, ItemHandle* opened = nullptr) = 0;
    // After the writes of the item of the last Intent, failed or not: the
    // item at `finalPath` as it is now.
    virtual void Done(const std::wstring& finalPath) = 0;
    // Closes the run's journal.
    virtual void End() = 0;
    // The folder that holds the journal: the walk never enters it.
    virtual std::wstring Folder() const { return {}; }
};

// The parts that WriteItemChanges will write for `changes`.
inline uint32_t PlannedUndoParts(const ItemChanges& changes) {
    uint32_t parts = 0;
    if (changes.ntfs && ((changes.currentWord ^ changes.newWord) & attr::kCompressed) != 0)
        parts |= undo_part::kCompression;
    if (changes.writeTimes) parts |= undo_part::kTimes;
    if (changes.writePhoto) parts |= undo_part::kPhoto;
    if (!changes.casePath.empty()) parts |= undo_part::kName;
    if (((changes.currentWord ^ changes.newWord) & ~attr::kCompressed) != 0)
        parts |= undo_part::kAttributes;
    return parts;
}

}  // namespace korv
