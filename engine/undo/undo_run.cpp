/*
 * Undoes a journaled run. UndoRecords groups the records by sequence into ItemRecords. It then
 * checks each folder recorded as FolderBefore that is not itself an item, runs ItemUndo on every
 * touched item from the highest sequence down, and last puts back the time stamps of the folders
 * that were left alone. ItemUndo reads the item as it is now. It refuses an item that is gone,
 * replaced or changed in a way the run's parts cannot explain, and otherwise restores the photo
 * bytes, stamps, name case, compression and attributes. UndoLastRun marks the journal Undone only
 * after a complete, real undo.
 */
#include "engine/undo/undo_run.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <optional>

#include "core/path_parts.h"
#include "engine/item_writer.h"
#include "engine/undo/journal_file.h"
#include "engine/undo/run_journal.h"
#include "engine/undo/sha256.h"

namespace korv {

namespace {

// The pointers in ranges point into the records vector given to UndoRecords, which must outlive
// every ItemUndo.
struct ItemRecords {
    std::optional<JournalRecord> intent, done;
    std::vector<const JournalRecord*> ranges;  // in the order they were kept
    std::wstring copyName;
    bool photoLost = false;
};

std::wstring Upper(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

// Matches "FAT", "FAT32" and the like by prefix, and "EXFAT" separately because it does not start
// with FAT; case is ignored.
bool IsFatFamily(const std::wstring& fileSystem) {
    const std::wstring f = Upper(fileSystem);
    return f.rfind(L"FAT", 0) == 0 || f == L"EXFAT";
}

// File IDs are stable identities on these only.
bool HasStableIds(const std::wstring& fileSystem) {
    const std::wstring f = Upper(fileSystem);
    return f == L"NTFS" || f == L"REFS";
}

// Takes the absolute difference without a signed subtraction.
bool Near(FileTime a, FileTime b, uint64_t tolerance) {
    return (a.ticks > b.ticks ? a.ticks - b.ticks : b.ticks - a.ticks) <= tolerance;
}

// FAT keeps the creation time to 10 ms and the modified time to 2 s.
constexpr uint64_t kFatCreatedTolerance = 10 * 10'000;
// At 10,000 ticks per millisecond: 10 ms is 100,000 ticks and 2 s is 20,000,000 ticks.
constexpr uint64_t kFatModifiedTolerance = 2 * 10'000'000;

// Which facts a part of the plan may have changed.
bool Covers(uint32_t parts, UndoFact fact) {
    using namespace undo_part;
    // PhotoBytes and None give false; photo bytes are judged by CheckPhotoBytes, not by this
    // check.
    switch (fact) {
        case UndoFact::Name: return (parts & kName) != 0;
        // A photo write may set the archive bit; a read-only file is made
        // writable meanwhile and may stay so after a crash.
        case UndoFact::Attributes:
            return (parts & (kAttributes | kCompression | kPhoto | kTimes)) != 0;
        case UndoFact::Created: return (parts & kTimes) != 0;
        case UndoFact::Modified: return (parts & (kTimes | kPhoto)) != 0;
        case UndoFact::Size: return (parts & kPhoto) != 0;
        case UndoFact::PhotoBytes:
        case UndoFact::None: break;
    }
    return false;
}

class FactCompare {
public:
    explicit FactCompare(const std::wstring& fileSystem) : fat_(IsFatFamily(fileSystem)) {}
    // Facts it does not compare count as equal.
    bool Equal(UndoFact fact, const ItemFacts& a, const ItemFacts& b) const {
        switch (fact) {
            case UndoFact::Name: return a.name == b.name;
            case UndoFact::Attributes: return a.attributes == b.attributes;
            case UndoFact::Created:
                return Near(a.created, b.created, fat_ ? kFatCreatedTolerance : 0);
            case UndoFact::Modified:
                return Near(a.modified, b.modified, fat_ ? kFatModifiedTolerance : 0);
            case UndoFact::Size: return a.size == b.size;
            case UndoFact::PhotoBytes:
            case UndoFact::None: break;
        }
        return true;
    }

private:
    bool fat_;
};

// Run checks the facts in this order, so the first one that differs in this order is the one
// reported.
constexpr UndoFact kFacts[] = {UndoFact::Name, UndoFact::Attributes, UndoFact::Created,
                               UndoFact::Modified, UndoFact::Size};

bool IsFolder(const ItemFacts& f) { return (f.attributes & attr::kDirectory) != 0; }

// A file system that keeps no creation time (Wine's) reports the modified
// time in its place: then the creation time moves with the modified time
// and tells nothing of its own.
bool CreationMirrorsModified(const ItemFacts& a, const ItemFacts& b) {
    // Both sides must mirror; if only one does, the creation time is still compared.
    return a.created == a.modified && b.created == b.modified;
}

// Appends to `bytes`, so the caller passes an empty string.
ErrorCode ReadWhole(FileSystem& fs, const std::wstring& path, std::string& bytes) {
    ErrorCode error = err::kSuccess;
    auto file = fs.openFile(path, FileAccess::Read, share::kRead, Disposition::OpenExisting, error);
    if (!file) return error;
    char buffer[65536];
    for (;;) {
        size_t got = 0;
        if (const ErrorCode e = file->read(buffer, sizeof buffer, got)) return e;
        if (got == 0) return err::kSuccess;
        bytes.append(buffer, got);
    }
}

// Holds references to the item's records, the journal folder and the Intent's facts, so it is
// built and run in one expression. The constructor dereferences item.intent, which every touched
// item has.
class ItemUndo {
public:
    ItemUndo(FileSystem& fs, const ItemRecords& item, const std::wstring& journalFolder,
             bool simulate, VolumeNames& volumes)
        : simulate_(simulate),
          volumes_(volumes),
          fs_(fs),
          item_(item),
          folder_(journalFolder),
          before_(item.intent->facts),
          parts_(item.intent->parts),
          compare_(before_.fileSystem) {}

    UndoItemResult Run() {
        result_.sequence = item_.intent->sequence;
        // After a rename only the Done path still finds the item; with no Done (a crash) the
        // Intent's path is the only one known.
        const ItemFacts* after = item_.done ? &item_.done->facts : nullptr;
        result_.path = after ? after->path : before_.path;
        ItemFacts now;
        // Any failure to read the item, not only "not found", is reported as moved or deleted.
        if (ReadItemFacts(fs_, result_.path, now, {&volumes_}) != err::kSuccess) {
            result_.outcome = UndoOutcome::MovedOrDeleted;
            return result_;
        }
        result_.path = now.path;
        if (IsReplaced(now, after)) {
            result_.outcome = UndoOutcome::Replaced;
            return result_;
        }
        // Each fact must be what the run found, or what the run made of a
        // part it changed. Without DONE (a crash) the planned parts may hold
        // anything between the two.
        bool asBefore = true;
        // Example: with parts = kTimes and a modified time unlike the Intent's, the item passes
        // only if it equals the Done's modified time, or if there is no Done. Otherwise the
        // outcome is ChangedSince with Modified.
        for (UndoFact fact : kFacts) {
            if (IsFolder(before_) && (fact == UndoFact::Modified || fact == UndoFact::Size))
                continue;  // the entries inside move a folder's modified time
            if (fact == UndoFact::Created && CreationMirrorsModified(now, before_)) continue;
            if (compare_.Equal(fact, now, before_)) continue;
            asBefore = false;
            if (Covers(parts_, fact) && (!after || compare_.Equal(fact, now, *after))) continue;
            result_.outcome = UndoOutcome::ChangedSince;
            result_.changed = fact;
            return result_;
        }
        // CheckPhotoBytes sets the outcome itself when it refuses or fails.
        if (!CheckPhotoBytes(now.path, asBefore)) return result_;
        // The accessed time is not in kFacts, so it never causes a refusal; it only decides
        // whether something is left to restore.
        if ((parts_ & undo_part::kTimes) && now.accessed != before_.accessed) asBefore = false;
        if (IsFolder(before_) &&
            (now.modified != before_.modified || now.accessed != before_.accessed))
            asBefore = false;
        // Nothing differs from what the run found, so nothing is written.
        if (asBefore) {
            result_.outcome = UndoOutcome::AlreadyAsBefore;
            return result_;
        }
        Restore(now);
        return result_;
    }

private:
    // The photo's bytes must be what the write left (or, after an undo
    // that was interrupted, what the run found). False: refused.
    bool CheckPhotoBytes(const std::wstring& path, bool& asBefore) {
        const std::string& was = item_.intent->photoHash;
        // With no photo part or no hash recorded, bytesDiffer_ stays true and the bytes are
        // treated as changed.
        if (!(parts_ & undo_part::kPhoto) || was.empty()) return true;
        std::string now;
        if (const ErrorCode e = Sha256OfFile(fs_, path, now)) return Fail(UndoStep::PhotoBytes, e);
        // The bytes are as the run found them, so they need no restore.
        if (now == was) {
            bytesDiffer_ = false;
            return true;
        }
        asBefore = false;
        const std::string& written = item_.done ? item_.done->photoHash : std::string();
        // A refusal needs a known hash from Done that differs. Without a Done, or without its
        // hash, any bytes are taken as being somewhere between the two states.
        if (item_.done && !written.empty() && now != written) {
            result_.outcome = UndoOutcome::ChangedSince;
            result_.changed = UndoFact::PhotoBytes;
            return false;
        }
        return true;
    }

    bool IsReplaced(const ItemFacts& now, const ItemFacts* after) const {
        // Replacement is judged only on NTFS or ReFS with both IDs known. Another volume serial
        // always means replaced, and the same ID never does.
        if (!before_.idKnown || !now.idKnown || !HasStableIds(before_.fileSystem)) return false;
        if (now.volumeSerial != before_.volumeSerial) return true;
        if (now.fileId == before_.fileId) return false;
        if (after && after->idKnown) return now.fileId != after->fileId;
        // In doubt after a crash: a photo rewrite may have given it a new ID.
        return (parts_ & undo_part::kPhoto) == 0;
    }

    // Returns false so that it can end a chain of && steps.
    bool Fail(UndoStep step, ErrorCode error) {
        result_.outcome = UndoOutcome::Failed;
        result_.step = step;
        result_.error = error;
        return false;
    }

    void Restore(const ItemFacts& now) {
        std::wstring path = now.path;
        // Simulation reports Restored and writes nothing; photoNotRestored follows the same rule
        // as a real restore.
        if (simulate_) {
            result_.outcome = UndoOutcome::Restored;
            result_.photoNotRestored = (parts_ & undo_part::kPhoto) && item_.ranges.empty() &&
                                       item_.copyName.empty() && bytesDiffer_;
            return;
        }
        const bool folder = IsFolder(before_);
        const bool photo = (parts_ & undo_part::kPhoto) != 0;
        // A PhotoLost item keeps neither ranges nor a copy, so changed bytes make it
        // photoNotRestored.
        const bool photoKept = photo && (!item_.ranges.empty() || !item_.copyName.empty());
        result_.photoNotRestored = photo && !photoKept && bytesDiffer_;
        // A folder's stamps are always put back, because Run only gets here for a folder whose
        // stamps differ from the Intent's.
        const bool stamps = folder || (parts_ & (undo_part::kTimes | undo_part::kPhoto)) != 0;
        // The compressed bit is only restored on NTFS or ReFS, and only when it differs now.
        const bool compression = HasStableIds(before_.fileSystem) &&
                                 ((now.attributes ^ before_.attributes) & attr::kCompressed) != 0;
        uint32_t word = now.attributes;
        bool readOnlyCleared = false;
        // Read-only is cleared for the duration of the steps that write to a file; folders are not
        // cleared.
        if (!folder && (word & attr::kReadOnly) && (photoKept || stamps || compression)) {
            if (const ErrorCode e = fs_.setAttributes(path, word & ~attr::kReadOnly)) {
                Fail(UndoStep::Attributes, e);
                return;
            }
            readOnlyCleared = true;
        }
        // Bytes go before stamps, because writing the bytes would move the modified time again.
        // RestoreName may change `path`, and RestoreCompression then uses the new one. The chain
        // stops at the first failure.
        const bool ok = (!photoKept || !bytesDiffer_ || RestoreBytes(path)) &&
                        (!stamps || RestoreStamps(path)) && RestoreName(path) &&
                        (!compression || RestoreCompression(path));
        if (!ok) {
            // After a failed step the read-only bit is set back as it was found.
            if (readOnlyCleared) fs_.setAttributes(path, word);
            return;
        }
        // Compressed and directory bits are left out because setAttributes does not set them. A
        // cleared read-only bit forces this write so that it is put back.
        if (((word ^ before_.attributes) & ~(attr::kCompressed | attr::kDirectory)) != 0 ||
            readOnlyCleared) {
            if (const ErrorCode e = fs_.setAttributes(path, before_.attributes)) {
                Fail(UndoStep::Attributes, e);
                if (readOnlyCleared) fs_.setAttributes(path, word);
                return;
            }
        }
        result_.outcome = UndoOutcome::Restored;
    }

    bool RestoreBytes(const std::wstring& path) {
        ErrorCode error = err::kSuccess;
        if (!item_.copyName.empty()) {
            // The kept copy goes beside the photo, then takes its place.
            std::string bytes;
            if ((error = ReadWhole(fs_, folder_ + L'\\' + item_.copyName, bytes)))
                return Fail(UndoStep::PhotoBytes, error);
            // The whole kept copy is written beside the photo and flushed, then replaceFile swaps
            // it in; on any error the temporary file is deleted.
            const std::wstring temporary = path + L".kvundo";
            auto file = fs_.openFile(temporary, FileAccess::ReadWrite, share::kNone,
                                     Disposition::CreateAlways, error);
            if (!file) return Fail(UndoStep::PhotoBytes, error);
            if (!(error = file->write(bytes.data(), bytes.size()))) error = file->flush();
            file.reset();
            if (!error) error = fs_.replaceFile(path, temporary);
            if (error) {
                fs_.deleteFile(temporary);
                return Fail(UndoStep::PhotoBytes, error);
            }
            return true;
        }
        auto file = fs_.openFile(path, FileAccess::ReadWrite, share::kNone,
                                 Disposition::OpenExisting, error);
        if (!file) return Fail(UndoStep::PhotoBytes, error);
        // Backwards, so that where ranges overlap the oldest bytes win.
        for (auto it = item_.ranges.rbegin(); it != item_.ranges.rend(); ++it) {
            if ((error = file->seek((*it)->offset))) return Fail(UndoStep::PhotoBytes, error);
            if ((error = file->write((*it)->bytes.data(), (*it)->bytes.size())))
                return Fail(UndoStep::PhotoBytes, error);
        }
        return true;
    }

    bool RestoreStamps(const std::wstring& path) {
        ErrorCode error = err::kSuccess;
        auto handle = fs_.openItem(path, share::kNone, error);
        if (!handle) return Fail(UndoStep::TimeStamps, error);
        // All three stamps are set to the Intent's values, the accessed time included.
        error = handle->setTimes(&before_.created, &before_.accessed, &before_.modified);
        return error == err::kSuccess || Fail(UndoStep::TimeStamps, error);
    }

    bool RestoreName(std::wstring& path) {
        FindData entry;
        ErrorCode error = err::kSuccess;
        // findFirst gives the name as stored, so a difference in case alone is seen.
        if (!fs_.findFirst(path, entry, error)) return Fail(UndoStep::NameCase, error);
        if (entry.name == before_.name) return true;
        const std::wstring to = FolderPart(path) + before_.name;
        // The rename stays in the same folder and only gives the old name back; `path` follows it
        // for the later steps.
        if ((error = RenameCase(fs_, path, to))) return Fail(UndoStep::NameCase, error);
        path = to;
        return true;
    }

    bool RestoreCompression(const std::wstring& path) {
        ErrorCode error = err::kSuccess;
        auto handle = fs_.openItem(path, share::kNone, error);
        if (!handle) return Fail(UndoStep::Compression, error);
        error = handle->setCompression((before_.attributes & attr::kCompressed) != 0);
        return error == err::kSuccess || Fail(UndoStep::Compression, error);
    }

    bool simulate_;
    VolumeNames& volumes_;
    FileSystem& fs_;
    const ItemRecords& item_;
    const std::wstring& folder_;
    const ItemFacts& before_;
    uint32_t parts_;
    FactCompare compare_;
    UndoItemResult result_;
    // Stays true unless CheckPhotoBytes matches the hash taken before the run.
    bool bytesDiffer_ = true;  // unknown counts as differing
};

}  // namespace

bool UndoReport::complete() const {
    // An empty report counts as complete. Any refused, moved, replaced or failed item, or any
    // photo left unrestored, makes it incomplete.
    return std::all_of(items.begin(), items.end(), [](const UndoItemResult& r) {
        return (r.outcome == UndoOutcome::Restored && !r.photoNotRestored) ||
               r.outcome == UndoOutcome::AlreadyAsBefore;
    });
}

UndoReport UndoRecords(FileSystem& fs, const std::vector<JournalRecord>& records,
                       const std::wstring& journalFolder, bool simulate,
                       const UndoProgress& progress) {
    // Ordered by sequence; the ranges keep the order they have in the journal.
    std::map<uint64_t, ItemRecords> items;
    for (const JournalRecord& r : records) {
        switch (r.type) {
            case RecordType::Intent: items[r.sequence].intent = r; break;
            case RecordType::Done: items[r.sequence].done = r; break;
            case RecordType::PhotoRange: items[r.sequence].ranges.push_back(&r); break;
            case RecordType::PhotoCopy: items[r.sequence].copyName = r.copyName; break;
            case RecordType::PhotoLost: items[r.sequence].photoLost = true; break;
            default: break;
        }
    }
    UndoReport report;
    VolumeNames volumes;

    // Folders outside the run: decided before the walk moves their modified
    // time again, put back after it.
    std::map<uint64_t, const JournalRecord*> before, after;
    for (const JournalRecord& r : records) {
        if (r.type == RecordType::FolderBefore) before[r.sequence] = &r;
        if (r.type == RecordType::FolderAfter) after[r.sequence] = &r;
    }
    std::vector<const ItemFacts*> putBack;
    for (const auto& [number, record] : before) {
        const ItemFacts& was = record->facts;
        // Paths are compared case-insensitively; a folder that is also an item of the run is
        // restored as that item.
        const bool isItem = std::any_of(items.begin(), items.end(), [&](const auto& item) {
            return item.second.intent && Upper(item.second.intent->facts.path) == Upper(was.path);
        });
        if (isItem) continue;  // restored as an item of the run
        ItemFacts now;
        if (ReadItemFacts(fs, was.path, now, {&volumes}) != err::kSuccess) {
            ++report.foldersLeft;
            continue;
        }
        const auto end = after.find(number);
        // Without a FolderAfter (a crash) any modified time passes. With one, the folder's
        // modified time must equal either the time the run left or the time it found.
        const bool untouched = now.name == was.name && now.attributes == was.attributes &&
                               (now.created == was.created || CreationMirrorsModified(now, was)) &&
                               (end == after.end() || now.modified == end->second->facts.modified ||
                                now.modified == was.modified);
        if (untouched)
            putBack.push_back(&was);
        else
            ++report.foldersLeft;
    }

    // An item that was gone when the run came to it was not touched.
    auto touched = [](const ItemRecords& item) {
        // An Intent written for a missing item holds only its path, so its name is empty.
        return item.intent && !item.intent->facts.name.empty();
    };
    const size_t total = static_cast<size_t>(std::count_if(
        items.begin(), items.end(), [&](const auto& item) { return touched(item.second); }));
    report.items.reserve(total);
    // Items are undone from the highest sequence down, that is, newest first.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const ItemRecords& item = it->second;
        if (!touched(item)) continue;
        report.items.push_back(ItemUndo(fs, item, journalFolder, simulate, volumes).Run());
        // Called after each item with the count done so far, the total and the item's path.
        if (progress) progress(report.items.size(), total, report.items.back().path);
    }
    // Folder stamps are set after every item, because the item restores inside a folder move its
    // times again. In simulation a folder is only counted.
    for (const ItemFacts* was : putBack) {
        if (simulate) {
            ++report.foldersPutBack;
            continue;
        }
        ErrorCode error = err::kSuccess;
        auto handle = fs.openItem(was->path, share::kNone, error);
        if (handle &&
            handle->setTimes(&was->created, &was->accessed, &was->modified) == err::kSuccess)
            ++report.foldersPutBack;
        else
            ++report.foldersLeft;
    }
    return report;
}

JournaledRun DescribeRun(const std::vector<JournalRecord>& records) {
    JournaledRun run;
    for (const JournalRecord& r : records) {
        // If there are several Headers, the last one wins; items are counted by the same rule
        // UndoRecords uses for touched items.
        if (r.type == RecordType::Header) run.started = r.started;
        // An item that was gone when the run came to it was not touched.
        if (r.type == RecordType::Intent && !r.facts.name.empty()) ++run.items;
    }
    return run;
}

ErrorCode UndoLastRun(FileSystem& fs, const std::wstring& journalFolder, UndoReport& report,
                      bool simulate) {
    JournalFolder folder(fs, journalFolder);
    const std::wstring name = folder.NewestNotUndone();
    // No journal waits for undo.
    if (name.empty()) return err::kFileNotFound;
    std::vector<JournalRecord> records;
    if (const ErrorCode e = ReadJournal(fs, folder.PathOf(name), records)) return e;
    report = UndoRecords(fs, records, folder.root(), simulate);
    // A simulated or incomplete undo adds no mark, so NewestNotUndone still offers this journal
    // next time.
    if (simulate || !report.complete()) return err::kSuccess;
    JournalRecord undone;
    undone.type = RecordType::Undone;
    return AppendToJournal(fs, folder.PathOf(name), undone);
}

}  // namespace korv
